# Builds the project in CONSUMER_SOURCE (tests/consumer) both ways another project takes the
# framework in, each with the calling build's generator, toolchain, compilers and dependency folders:
# (1) with add_subdirectory of ORV_SOURCE, into CONSUMER_BINARY/subdirectory; (2) with find_package
# of the framework installed from the calling build (FRAMEWORK_BINARY) into the temporary prefix
# CONSUMER_BINARY/prefix, into CONSUMER_BINARY/package. Each time it checks that the program imports
# system DLLs only, and runs it.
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
set(_pass CMAKE_MAKE_PROGRAM MAKE_PROGRAM CMAKE_BUILD_TYPE BUILD_TYPE CMAKE_TOOLCHAIN_FILE TOOLCHAIN_FILE
    CMAKE_C_COMPILER C_COMPILER CMAKE_CXX_COMPILER CXX_COMPILER CMAKE_RC_COMPILER RC_COMPILER
    CMAKE_C_COMPILER_LAUNCHER C_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CXX_LAUNCHER)
while(_pass)
  list(POP_FRONT _pass _cache _var)
  if(NOT "${${_var}}" STREQUAL "")
    list(APPEND _common "-D${_cache}=${${_var}}")
  endif()
endwhile()
# The dependency folders, for the framework's own configure under add_subdirectory.
set(_sources "-DORV_SOURCE_DIR=${ORV_SOURCE}")
foreach(_dep PUGIXML MINIZIP)
  if(NOT "${${_dep}_DIR}" STREQUAL "")
    list(APPEND _sources "-DORV_${_dep}_DIR=${${_dep}_DIR}")
  endif()
endforeach()

cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
if(NOT _cores GREATER 0)
  set(_cores 2)
endif()

# Configures, builds, checks and runs the consumer in `binary`, with the configure arguments after it.
function(build_consumer way binary)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${binary}" ${_common} ${ARGN}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "BuildConsumer (${way}): configuring ${CONSUMER_SOURCE} failed")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${binary}" -j ${_cores} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "BuildConsumer (${way}): building ${CONSUMER_SOURCE} failed")
  endif()

  file(GLOB _program "${binary}/consumer.exe" "${binary}/consumer")
  if(NOT _program)
    message(FATAL_ERROR "BuildConsumer (${way}): no consumer program in ${binary}")
  endif()

  if(OBJDUMP)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${OBJDUMP}" "-DPROGRAM=${_program}"
                    -P "${ORV_SOURCE}/cmake/CheckImports.cmake" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "BuildConsumer (${way}): the consumer program needs more than system DLLs")
    endif()
  endif()

  execute_process(COMMAND ${EMULATOR} "${_program}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  message(STATUS "${way}: ${_out}")
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "consumer: linked with the framework")
    message(FATAL_ERROR "BuildConsumer (${way}): the consumer program failed (${_rc}): ${_out}${_err}")
  endif()
endfunction()

# (1) add_subdirectory of the framework's sources.
build_consumer("add_subdirectory" "${CONSUMER_BINARY}/subdirectory" ${_sources})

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
build_consumer("find_package" "${CONSUMER_BINARY}/package" -DORV_CONSUMER_PACKAGE=ON "-DOrvane_DIR=${_config_dir}")
file(REMOVE_RECURSE "${_prefix}")
