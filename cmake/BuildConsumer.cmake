# Configures and builds the project in CONSUMER_SOURCE (which takes the framework in with
# add_subdirectory) into CONSUMER_BINARY with the calling build's generator, toolchain, compilers
# and dependency folders; then checks its program imports system DLLs only and runs it.
# Usage: cmake -DCONSUMER_SOURCE=... -DCONSUMER_BINARY=... -DORV_SOURCE=... [-DGENERATOR=...]
#        [-DTOOLCHAIN_FILE=...] [-DC_COMPILER=... -DCXX_COMPILER=... -DRC_COMPILER=...]
#        [-DC_LAUNCHER=... -DCXX_LAUNCHER=...] [-DPUGIXML_DIR=... -DMINIZIP_DIR=...]
#        [-DBUILD_TYPE=...] [-DEMULATOR=...] [-DOBJDUMP=...] -P BuildConsumer.cmake
cmake_minimum_required(VERSION 3.20)
foreach(_required CONSUMER_SOURCE CONSUMER_BINARY ORV_SOURCE)
  if(NOT DEFINED ${_required} OR "${${_required}}" STREQUAL "")
    message(FATAL_ERROR "BuildConsumer: ${_required} is not set")
  endif()
endforeach()

set(_args -S "${CONSUMER_SOURCE}" -B "${CONSUMER_BINARY}" "-DORV_SOURCE_DIR=${ORV_SOURCE}")
if(GENERATOR)
  list(APPEND _args -G "${GENERATOR}")
endif()
# name of the cache variable, then the script variable holding its value
set(_pass CMAKE_MAKE_PROGRAM MAKE_PROGRAM CMAKE_BUILD_TYPE BUILD_TYPE CMAKE_TOOLCHAIN_FILE TOOLCHAIN_FILE
    CMAKE_C_COMPILER C_COMPILER CMAKE_CXX_COMPILER CXX_COMPILER CMAKE_RC_COMPILER RC_COMPILER
    CMAKE_C_COMPILER_LAUNCHER C_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CXX_LAUNCHER
    ORV_PUGIXML_DIR PUGIXML_DIR ORV_MINIZIP_DIR MINIZIP_DIR)
while(_pass)
  list(POP_FRONT _pass _cache _var)
  if(NOT "${${_var}}" STREQUAL "")
    list(APPEND _args "-D${_cache}=${${_var}}")
  endif()
endwhile()

execute_process(COMMAND "${CMAKE_COMMAND}" ${_args} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "BuildConsumer: configuring ${CONSUMER_SOURCE} failed")
endif()

cmake_host_system_information(RESULT _cores QUERY NUMBER_OF_LOGICAL_CORES)
if(NOT _cores GREATER 0)
  set(_cores 2)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${CONSUMER_BINARY}" -j ${_cores} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "BuildConsumer: building ${CONSUMER_SOURCE} failed")
endif()

file(GLOB _program "${CONSUMER_BINARY}/consumer.exe" "${CONSUMER_BINARY}/consumer")
if(NOT _program)
  message(FATAL_ERROR "BuildConsumer: no consumer program in ${CONSUMER_BINARY}")
endif()

if(OBJDUMP)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${OBJDUMP}" "-DPROGRAM=${_program}"
                  -P "${ORV_SOURCE}/cmake/CheckImports.cmake" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "BuildConsumer: the consumer program needs more than system DLLs")
  endif()
endif()

execute_process(COMMAND ${EMULATOR} "${_program}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message(STATUS "${_out}")
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "consumer: linked with the framework")
  message(FATAL_ERROR "BuildConsumer: the consumer program failed (${_rc}): ${_out}${_err}")
endif()
