# Warnings are errors in every target of the project.
function(cantorelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
endfunction()

# A plain C++ library: no Qt anywhere in its link interface.
function(cantorelle_plain_library target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs)
    foreach(lib ${libs})
      if(lib MATCHES "^Qt")
        message(FATAL_ERROR "${target} must stay plain C++ but links ${lib}")
      endif()
    endforeach()
  endif()
endfunction()
