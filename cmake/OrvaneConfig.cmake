# The installed framework for find_package(Orvane CONFIG): one target, Orvane::orvane, that carries
# the include folder, the compile definitions, the link options and every library it needs; and
# orv_skin_archive, which packs a skin folder into one archive at build time.
include("${CMAKE_CURRENT_LIST_DIR}/OrvaneTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SkinArchive.cmake")
