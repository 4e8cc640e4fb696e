# Packs a skin folder into one ZIP archive at build time (orv_skin_archive), using only CMake.
# The same file is the packing script: run with `cmake -DORV_SKIN_DIR=... -DORV_SKIN_OUTPUT=... -P`.
# The framework's build includes it, so does the installed package (find_package(Orvane)): a
# project that takes the framework in either way has orv_skin_archive.

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ORV_SKIN_DIR)
  # ---- script mode: pack every file under ORV_SKIN_DIR into ORV_SKIN_OUTPUT -------------------
  cmake_minimum_required(VERSION 3.20)
  if(NOT DEFINED ORV_SKIN_OUTPUT OR ORV_SKIN_OUTPUT STREQUAL "")
    message(FATAL_ERROR "SkinArchive: ORV_SKIN_OUTPUT is not set")
  endif()
  get_filename_component(_skin_dir "${ORV_SKIN_DIR}" ABSOLUTE)
  get_filename_component(_skin_out "${ORV_SKIN_OUTPUT}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${_skin_dir}")
    message(FATAL_ERROR "SkinArchive: skin folder not found: ${_skin_dir}")
  endif()
  # file(ARCHIVE_CREATE) reads relative paths against the working folder: run from another folder
  # (by hand), the script runs itself again from inside the skin folder.
  get_filename_component(_here "${CMAKE_CURRENT_BINARY_DIR}" REALPATH)
  get_filename_component(_skin_real "${_skin_dir}" REALPATH)
  if(NOT _here STREQUAL _skin_real AND NOT ORV_SKIN_IN_FOLDER)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DORV_SKIN_DIR=${_skin_dir}" "-DORV_SKIN_OUTPUT=${_skin_out}"
                            -DORV_SKIN_IN_FOLDER=ON -P "${CMAKE_CURRENT_LIST_FILE}"
                    WORKING_DIRECTORY "${_skin_dir}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "SkinArchive: packing ${_skin_dir} failed")
    endif()
    return()
  endif()

  # Entry names are the paths relative to the skin folder ("xml/resource.xml", "skins/...").
  # file(ARCHIVE_CREATE) stores relative paths as given, so they are read from inside the folder.
  file(GLOB_RECURSE _entries RELATIVE "${_skin_dir}" LIST_DIRECTORIES false "${_skin_dir}/*")
  # Never pack the archive into itself when it is written inside the skin folder.
  file(RELATIVE_PATH _out_rel "${_skin_dir}" "${_skin_out}")
  list(REMOVE_ITEM _entries "${_out_rel}" "${_out_rel}.part")
  list(SORT _entries)
  list(LENGTH _entries _count)
  if(_count EQUAL 0)
    message(FATAL_ERROR "SkinArchive: no files under ${_skin_dir}")
  endif()

  get_filename_component(_out_dir "${_skin_out}" DIRECTORY)
  file(MAKE_DIRECTORY "${_out_dir}")
  set(_part "${_skin_out}.part")
  file(REMOVE "${_part}")

  # Relative PATHS are read against the working folder: the custom command runs this script with
  # the skin folder as its working folder.
  # A fixed entry time keeps the stored dates independent of when the files were checked out.
  file(ARCHIVE_CREATE OUTPUT "${_part}" PATHS ${_entries} FORMAT zip MTIME "2020-01-01 00:00:00")
  if(NOT EXISTS "${_part}")
    message(FATAL_ERROR "SkinArchive: could not write ${_part}")
  endif()
  file(RENAME "${_part}" "${_skin_out}")
  message(STATUS "SkinArchive: ${_count} files -> ${_skin_out}")
  return()
endif()

# ---- module mode ---------------------------------------------------------------------------------
# orv_skin_archive(<target> <skin folder> <output file>)
# Adds the custom target <target> (built by default) that writes <output file>, a ZIP holding every
# file under <skin folder> with paths relative to it. The archive is rebuilt when any skin file
# changes; adding or removing a file re-runs the configure step (CONFIGURE_DEPENDS), which picks it up.
function(orv_skin_archive TARGET_NAME SKIN_DIR OUTPUT_FILE)
  # This file, wherever it lies (source tree or install) and whichever folder calls the function.
  set(_script "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  get_filename_component(_dir "${SKIN_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(_out "${OUTPUT_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT IS_DIRECTORY "${_dir}")
    message(FATAL_ERROR "orv_skin_archive: skin folder not found: ${_dir}")
  endif()
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${_dir}/*")
  list(REMOVE_ITEM _files "${_out}" "${_out}.part")
  list(SORT _files)
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${CMAKE_COMMAND}" "-DORV_SKIN_DIR=${_dir}" "-DORV_SKIN_OUTPUT=${_out}"
            -P "${_script}"
    WORKING_DIRECTORY "${_dir}"
    DEPENDS ${_files} "${_script}"
    COMMENT "Packing skin ${_dir} into ${_out}"
    VERBATIM)
  add_custom_target(${TARGET_NAME} ALL DEPENDS "${_out}")
  set_property(TARGET ${TARGET_NAME} PROPERTY ORV_SKIN_ARCHIVE_FILE "${_out}")
endfunction()
