# Runs the layer check on a small planted tree of one file with one include: the check fails on an
# include against the ranks, naming the file and the include, and passes one that keeps them.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<folder> -DCASE=<name> -P CheckLayersTest.cmake
# (cmake -DCASE=list -P CheckLayersTest.cmake prints the case names).
if(CASE STREQUAL "--help" OR CASE STREQUAL "-h")
  message("usage: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<folder> -DCASE=<name|list> -P CheckLayersTest.cmake")
  return()
endif()

# Name | planted file | its include | what the check says ("passes", or the failure's words).
set(_cases
  "UpwardInsideTheUi|ui/layer/GQUIPlanted.cpp|ui/messages/GQUIUserMessage.h|from a higher layer"
  "DownwardInsideTheUi|ui/messages/GQUIPlanted.cpp|ui/layer/GQUILayer.h|passes"
  "OwnFolder|ui/layer/GQUIPlanted.cpp|ui/layer/GQUILayer.h|passes"
  "UpwardInsideThePlugin|plugin/zip/Planted.cpp|plugin/tools/ZARidizoTools.h|from a higher layer"
  "UpwardInsideTheHostBoundHalf|plugin-host/actions/Planted.cpp|plugin-host/entry/Planted.h|from a higher layer"
  "UpwardInsideThePlatform|platform/mac/filesystem/Planted.cpp|mac/system/PSystem.h|from a higher layer"
  "UpwardInsideThePrinterProcessor|printerprocessor/sharedmemory/Planted.cpp|printerprocessor/ipc/GPPIPCManager.h|from a higher layer"
  "UpwardInsideTheHostSdk|hostsdk/session/Planted.cpp|hostsdk/host/StandInHost.h|from a higher layer"
  "InterfaceBelowTheStandInHost|hostsdk/host/Planted.cpp|hostsdk/session/ISession.h|passes"
  "UpwardBetweenLibraries|plugin/tools/Planted.cpp|ui/layer/GQUILayer.h|from a higher layer"
  "UnrankedFolderOfALibrary|ui/unranked/Planted.cpp|ui/layer/GQUILayer.h|from a higher layer"
  "UnknownFolder|ui/layer/Planted.cpp|elsewhere/Planted.h|names no layer folder")

set(_names "")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _fields "${_case}")
  list(GET _fields 0 _name)
  list(APPEND _names ${_name})
  if(_name STREQUAL CASE)
    list(GET _fields 1 _file)
    list(GET _fields 2 _include)
    list(GET _fields 3 _expected)
  endif()
endforeach()
if(CASE STREQUAL "list")
  list(JOIN _names " " _text)
  message("${_text}")
  return()
endif()
if(NOT DEFINED _file OR NOT CHECK OR NOT WORK)
  message("usage: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<folder> -DCASE=<name|list> -P CheckLayersTest.cmake")
  message(FATAL_ERROR "no case \"${CASE}\" or no CHECK or WORK")
endif()

# A tree of its own, so two runs of the suite at once never share one.
string(RANDOM LENGTH 12 _suffix)
set(_root "${WORK}/layers-${CASE}-${_suffix}")
file(REMOVE_RECURSE "${_root}")
file(WRITE "${_root}/${_file}" "#include \"${_include}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_root} -P ${CHECK}
  RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
file(REMOVE_RECURSE "${_root}")

if(_expected STREQUAL "passes")
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${CASE}: the check refused ${_file} including \"${_include}\":\n${_err}")
  endif()
  return()
endif()
if(_status EQUAL 0)
  message(FATAL_ERROR "${CASE}: the check let ${_file} include \"${_include}\"")
endif()
string(FIND "${_err}" "${_file}: " _named)
string(FIND "${_err}" "\"${_include}\" ${_expected}" _said)
if(_named EQUAL -1 OR _said EQUAL -1)
  message(FATAL_ERROR "${CASE}: the check failed without naming ${_file} and \"${_include}\" ${_expected}:\n${_err}")
endif()
