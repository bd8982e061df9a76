# Stops the configure where a package the build is made on is missing, naming the Debian package
# that brings it (scripts/install-deps.sh installs them all).
function(cantorelle_missing what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                      "(scripts/install-deps.sh installs every package the build needs)")
endfunction()
