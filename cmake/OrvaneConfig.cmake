# The installed framework for find_package(Orvane CONFIG): one target, Orvane::orvane, that carries
# the include folder, the compile definitions, the link options and every library it needs.
include("${CMAKE_CURRENT_LIST_DIR}/OrvaneTargets.cmake")
