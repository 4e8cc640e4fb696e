# Builds the project in CONSUMER_SOURCE (tests/consumer, the program of docs/first-program.md) both
# ways another project takes the framework in, each with the calling build's generator, toolchain,
# compilers and dependency folders: (1) with add_subdirectory of ORV_SOURCE, into
# CONSUMER_BINARY/subdirectory; (2) with find_package of the framework installed from the calling
# build (FRAMEWORK_BINARY) into the temporary prefix CONSUMER_BINARY/prefix, with the toolchain file
# installed there, into CONSUMER_BINARY/package. Each time it checks which targets the consumer's
# build defines and that the program imports system DLLs only, and runs it with /click: the program
# clicks its own button (real input) and must report the click and end with 0. The installed build
# runs once more from a folder holding the skin as loose files instead of the archive, and the
# installed skin archive helper, run by hand, must pack the archive its build packed.
# Usage: cmake -DCONSUMER_SOURCE=... -DCONSUMER_BINARY=... -DORV_SOURCE=... -DFRAMEWORK_BINARY=...
#        [-DGENERATOR=...] [-DTOOLCHAIN_FILE=...] [-DC_COMPILER=... -DCXX_COMPILER=... -DRC_COMPILER=...]
#        [-DC_LAUNCHER=... -DCXX_LAUNCHER=...] [-DPUGIXML_DIR=... -DMINIZIP_DIR=...]
#        [-DBUILD_TYPE=...] [-DEMULATOR=...] [-DOBJDUMP=...] -P BuildConsumer.cmake
cmake_minimum_required(VERSION 3.20)
foreach(_required CONSUMER_SOURCE CONSUMER_BINARY ORV_SOURCE FRAMEWORK_BINARY)
  if(NOT DEFINED ${_required} OR "${${_required}}" STREQUAL "")
    message(FATAL_ERROR "BuildConsumer: ${_required} is not set")
  endif()
endforeach()

set(_common)
if(GENERATOR)
  list(APPEND _common -G "${GENERATOR}")
endif()
# name of the cache variable, then the script variable holding its value
# (the toolchain file differs between the two ways: the package's is the installed one)
set(_pass CMAKE_MAKE_PROGRAM MAKE_PROGRAM CMAKE_BUILD_TYPE BUILD_TYPE CMAKE_C_COMPILER C_COMPILER
    CMAKE_CXX_COMPILER CXX_COMPILER CMAKE_RC_COMPILER RC_COMPILER CMAKE_C_COMPILER_LAUNCHER C_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CXX_LAUNCHER)
while(_pass)
  list(POP_FRONT _pass _cache _var)
  if(NOT "${${_var}}" STREQUAL "")
    list(APPEND _common "-D${_cache}=${${_var}}")
  endif()
endwhile()
# The framework's source and dependency folders and the toolchain, for the add_subdirectory way.
set(_sources "-DORV_SOURCE_DIR=${ORV_SOURCE}")
foreach(_dep PUGIXML MINIZIP)
  if(NOT "${${_dep}_DIR}" STREQUAL "")
    list(APPEND _sources "-DORV_${_dep}_DIR=${${_dep}_DIR}")
  endif()
endforeach()
if(TOOLCHAIN_FILE)
  list(APPEND _sources "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()

# ORV_JOBS in the environment caps the parallel compile jobs, as it does for scripts/clang-check.py.
cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
if("$ENV{ORV_JOBS}" MATCHES "^[1-9][0-9]*$")
  set(_cores "$ENV{ORV_JOBS}")
endif()
if(NOT _cores GREATER 0)
  set(_cores 2)
endif()

# The names of the targets the build in `binary` defines itself (imported ones are not among them),
# from the reply of CMake's file API to the query that build_consumer leaves before configuring.
function(defined_targets binary out)
  file(GLOB _indexes "${binary}/.cmake/api/v1/reply/index-*.json")
  if(NOT _indexes)
    message(FATAL_ERROR "BuildConsumer: CMake wrote no file API reply in ${binary}")
  endif()
  list(SORT _indexes)
  list(POP_BACK _indexes _index)
  file(READ "${_index}" _json)
  string(JSON _model GET "${_json}" reply "codemodel-v2" jsonFile)
  file(READ "${binary}/.cmake/api/v1/reply/${_model}" _json)
  string(JSON _count LENGTH "${_json}" configurations 0 targets)
  set(_names)
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _name GET "${_json}" configurations 0 targets ${_i} name)
    list(APPEND _names "${_name}")
  endforeach()
  set(${out} "${_names}" PARENT_SCOPE)
endfunction()

# Runs the program with /click; it must report the click and end with 0.
function(run_consumer way program)
  execute_process(COMMAND ${EMULATOR} "${program}" /click RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _err TIMEOUT 120)
  message(STATUS "${way}: ${_out}")
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "hello: the button was clicked")
    message(FATAL_ERROR "BuildConsumer (${way}): the program did not report its click (${_rc}): ${_out}${_err}")
  endif()
endfunction()

# Configures, builds, checks and runs the consumer in `binary`: ARGS are the configure arguments,
# DEFINED the targets its build must define, FOREIGN those it must not.
function(build_consumer way binary)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "" "" "DEFINED;FOREIGN;ARGS")
  file(WRITE "${binary}/.cmake/api/v1/query/codemodel-v2" "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${binary}" ${_common} ${_arg_ARGS}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "BuildConsumer (${way}): configuring ${CONSUMER_SOURCE} failed")
  endif()
  defined_targets("${binary}" _targets)
  foreach(_target ${_arg_DEFINED})
    if(NOT _target IN_LIST _targets)
      message(FATAL_ERROR "BuildConsumer (${way}): the build defines no ${_target} (${_targets})")
    endif()
  endforeach()
  foreach(_target ${_arg_FOREIGN})
    if(_target IN_LIST _targets)
      message(FATAL_ERROR "BuildConsumer (${way}): the build defines ${_target}, which it should not have")
    endif()
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${binary}" -j ${_cores} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "BuildConsumer (${way}): building ${CONSUMER_SOURCE} failed")
  endif()

  file(GLOB _program "${binary}/Hello.exe" "${binary}/Hello")
  if(NOT _program OR NOT EXISTS "${binary}/Hello.ui")
    message(FATAL_ERROR "BuildConsumer (${way}): no Hello program with its Hello.ui in ${binary}")
  endif()

  if(OBJDUMP)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${OBJDUMP}" "-DPROGRAM=${_program}"
                    -P "${ORV_SOURCE}/cmake/CheckImports.cmake" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "BuildConsumer (${way}): the consumer program needs more than system DLLs")
    endif()
  endif()
  run_consumer("${way}" "${_program}")
  set(_program "${_program}" PARENT_SCOPE)
endfunction()

# (1) add_subdirectory of the framework's sources: the framework builds just its library.
build_consumer("add_subdirectory" "${CONSUMER_BINARY}/subdirectory" DEFINED Hello hello_skin orvane
               FOREIGN Kestamo test_core bench_control_tree gtest ARGS ${_sources})

# (2) The framework installed into a fresh prefix, then found as a package. The cross toolchains
# look for packages only below their system root, so the package's folder is named directly.
set(_prefix "${CONSUMER_BINARY}/prefix")
file(REMOVE_RECURSE "${_prefix}" "${CONSUMER_BINARY}/package")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${FRAMEWORK_BINARY}" --prefix "${_prefix}" OUTPUT_QUIET
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "BuildConsumer: installing the framework from ${FRAMEWORK_BINARY} failed")
endif()
file(GLOB_RECURSE _config "${_prefix}/*/OrvaneConfig.cmake")
if(NOT _config)
  message(FATAL_ERROR "BuildConsumer: the install put no OrvaneConfig.cmake under ${_prefix}")
endif()
list(GET _config 0 _config)
get_filename_component(_config_dir "${_config}" DIRECTORY)
# The cross toolchain the consumer names is the installed one, beside the package configuration.
set(_toolchain)
if(TOOLCHAIN_FILE)
  get_filename_component(_toolchain_name "${TOOLCHAIN_FILE}" NAME)
  set(_toolchain "${_config_dir}/${_toolchain_name}")
endif()
foreach(_file SkinArchive.cmake toolchain-x86_64-w64-mingw32.cmake toolchain-i686-w64-mingw32.cmake ${_toolchain})
  get_filename_component(_file "${_file}" NAME)
  if(NOT EXISTS "${_config_dir}/${_file}")
    message(FATAL_ERROR "BuildConsumer: the install put no ${_file} beside OrvaneConfig.cmake")
  endif()
endforeach()
set(_package_args "-DOrvane_DIR=${_config_dir}")
if(_toolchain)
  list(APPEND _package_args "-DCMAKE_TOOLCHAIN_FILE=${_toolchain}")
endif()
# The package gives imported targets only.
build_consumer("find_package" "${CONSUMER_BINARY}/package" DEFINED Hello hello_skin
               FOREIGN orvane orv_pugixml orv_minizip ARGS ${_package_args})

# (3) The same program beside the skin's loose files, with no archive.
set(_loose "${CONSUMER_BINARY}/loose")
file(REMOVE_RECURSE "${_loose}")
file(COPY "${CONSUMER_SOURCE}/skin/" DESTINATION "${_loose}")
file(COPY "${_program}" DESTINATION "${_loose}")
get_filename_component(_program_name "${_program}" NAME)
run_consumer("loose skin files" "${_loose}/${_program_name}")

# (4) The installed helper run by hand from another folder packs the archive the build packed.
set(_by_hand "${CONSUMER_BINARY}/by-hand.ui")
file(REMOVE "${_by_hand}")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DORV_SKIN_DIR=${CONSUMER_SOURCE}/skin" "-DORV_SKIN_OUTPUT=${_by_hand}"
                        -P "${_config_dir}/SkinArchive.cmake"
                WORKING_DIRECTORY "${CONSUMER_BINARY}" RESULT_VARIABLE _rc OUTPUT_QUIET)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${_by_hand}" "${CONSUMER_BINARY}/package/Hello.ui"
                RESULT_VARIABLE _same)
if(NOT _rc EQUAL 0 OR NOT _same EQUAL 0)
  message(FATAL_ERROR "BuildConsumer: the installed SkinArchive.cmake run by hand did not pack the build's archive")
endif()
file(REMOVE_RECURSE "${_prefix}" "${_loose}" "${_by_hand}")
