# Warnings are errors in every target of the project.
function(cantorelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
  # GCC 12 at -O3 reports -Wrestrict inside libstdc++'s std::string concatenation, where no
  # overlapping copy exists (GCC bug 105651, mended in GCC 13); elsewhere the warning stays.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# A plain C++ library: no Qt anywhere in its link interface (an interface library's included).
function(cantorelle_plain_library target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(libs ${target} LINK_LIBRARIES)
  endif()
  if(libs)
    foreach(lib ${libs})
      if(lib MATCHES "^Qt")
        message(FATAL_ERROR "${target} must stay plain C++ but links ${lib}")
      endif()
    endforeach()
  endif()
endfunction()

# The plain C++ library of a folder: every *.cpp in it (an interface library while it has none),
# included from the repository's root, linking only the given plain libraries.
function(cantorelle_folder_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARGN})
    cantorelle_warnings(${target})
    cantorelle_plain_library(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARGN})
    cantorelle_plain_library(${target})
  endif()
endfunction()
