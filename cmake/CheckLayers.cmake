# Fails when a source of a library includes a folder above its own. Run as: cmake -DROOT=<source
# tree> -P CheckLayers.cmake. Layers and folders, lowest first; a file may include its own folder
# and those ranked below it. Every library ranks its concern folders as the core does, one rank
# each, so two folders of one library never include each other; the libraries keep their order
# (a library's folders rank above every folder of the libraries below it). Includes name their
# folder ("core/text/GString.h"), so the folder is the include's path; a file's own folder is its
# path below foundation/ or platform/. A folder of a ranked library that is not listed here takes
# its library's rank, below all its listed folders.
set(_ranks
  core/base 0
  core/memory 1
  core/containers 2
  core/bytes 3
  core/text/encodings 4
  core/text 5
  core/streams 6
  core/signals 7
  core/values 8
  core/support 9
  core/idle 10
  standin 100
  mac 200
  mac/paths 201
  mac/encodings 202
  mac/filesystem 203
  mac/system 204
  mac/ipc 205
  mac/threads 206
  services 300
  printerprocessor 400
  printerprocessor/sharedmemory 401
  printerprocessor/actors 402
  printerprocessor/queues 403
  printerprocessor/packages 404
  printerprocessor/ipc 405
  printerprocessor/jobs 406
  printerprocessor/layers 407
  plugin 500
  plugin/logging 501
  plugin/text 502
  plugin/qtstrings 503
  plugin/settings 504
  plugin/paths 505
  plugin/locale 506
  plugin/zip 507
  plugin/tools 508
  plugin/saveas 509
  ui 600
  ui/help 601
  ui/frames 602
  ui/widgets 603
  ui/layer 604
  ui/support 605
  ui/windows 606
  ui/panels 607
  ui/messages 608
  ui/export 609
  ui/startup 610
  hostsdk 700
  hostsdk/base 701
  hostsdk/trace 702
  hostsdk/boss 703
  hostsdk/files 704
  hostsdk/documents 705
  hostsdk/pdfbytes 706
  hostsdk/text 707
  hostsdk/pdf 708
  hostsdk/commands 709
  hostsdk/actions 710
  hostsdk/session 711
  hostsdk/utils 712
  hostsdk/host 713
  plugin-host 800
  plugin-host/export 801
  plugin-host/messages 802
  plugin-host/actions 803
  plugin-host/entry 804)
# The first rank of the Qt layers (the plug-in library links Qt Core).
set(_first_qt_rank 500)
# The one noted cycle: exceptions are thrown from every folder, so they live in base, yet they
# capture their context (allocator, per-thread tables) and render their texts.
set(_exception_files "core/base/GException" "core/base/GCustomException")
set(_exception_reach 5)

function(rank_of path out)
  set(best "")
  set(best_length 0)
  list(LENGTH _ranks n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET _ranks ${i} prefix)
    math(EXPR j "${i} + 1")
    list(GET _ranks ${j} rank)
    string(LENGTH "${prefix}" length)
    string(FIND "${path}/" "${prefix}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${rank})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${ROOT} ${ROOT}/foundation/*.h ${ROOT}/foundation/*.cpp
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/printerprocessor/*.h
  ${ROOT}/printerprocessor/*.cpp ${ROOT}/plugin/*.h ${ROOT}/plugin/*.cpp ${ROOT}/ui/*.h ${ROOT}/ui/*.cpp ${ROOT}/plugin-host/*.h
  ${ROOT}/plugin-host/*.cpp ${ROOT}/hostsdk/*.h ${ROOT}/hostsdk/*.cpp)
set(_failures "")
foreach(_file IN LISTS _files)
  string(REGEX REPLACE "^(foundation|platform)/" "" _own "${_file}")
  get_filename_component(_own_folder "${_own}" DIRECTORY)
  rank_of("${_own_folder}" _own_rank)
  if(_own_rank STREQUAL "")
    continue()
  endif()
  set(_limit ${_own_rank})
  foreach(_prefix IN LISTS _exception_files)
    string(FIND "${_own}" "${_prefix}" _at)
    if(_at EQUAL 0)
      set(_limit ${_exception_reach})
    endif()
  endforeach()
  # Headers below the Qt layers stay free of Qt and of boost beyond its forward headers, and no
  # header pulls in a whole Qt module: a file including them would recompile on every change
  # there and parse them again. Forward-declare instead (boost/regex_fwd.hpp, class QString;).
  if(_file MATCHES "\\.h$")
    file(STRINGS ${ROOT}/${_file} _system REGEX "^#include <")
    foreach(_line IN LISTS _system)
      string(REGEX REPLACE "^#include <([^>]*)>.*" "\\1" _target "${_line}")
      if(_target MATCHES "^Qt[A-Za-z]*/Qt[A-Za-z]*$" AND NOT _target MATCHES "/Qt(Global|Math|Endian)$")
        list(APPEND _failures "${_file}: includes the whole module <${_target}> in a header")
      elseif(_own_rank LESS _first_qt_rank AND _target MATCHES "^(Q|boost/)" AND NOT _target MATCHES "_fwd\\.hpp$")
        list(APPEND _failures "${_file}: a header below the Qt layers includes <${_target}>")
      endif()
    endforeach()
  endif()
  file(STRINGS ${ROOT}/${_file} _includes REGEX "^#include \"")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" _target "${_line}")
    get_filename_component(_target_folder "${_target}" DIRECTORY)
    rank_of("${_target_folder}" _target_rank)
    if(_target_rank STREQUAL "")
      list(APPEND _failures "${_file}: \"${_target}\" names no layer folder")
    elseif(_target_rank GREATER _limit)
      list(APPEND _failures "${_file}: includes \"${_target}\" from a higher layer")
    endif()
  endforeach()
endforeach()

# Only the host-bound half (plugin-host) may include the SDK: it ranks between ui and plugin-host.
# The host SDK is the host's: it includes nothing of ours. The stand-in host program uses only the
# SDK (and its own folder, and the stand-in programs' common helpers); it reaches the plug-in through
# dlopen alone.
function(check_own_includes glob allowed)
  file(GLOB_RECURSE _own_files RELATIVE ${ROOT} ${ROOT}/${glob}/*.h ${ROOT}/${glob}/*.cpp)
  foreach(_file IN LISTS _own_files)
    file(STRINGS ${ROOT}/${_file} _includes REGEX "^#include \"")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" _target "${_line}")
      if(NOT _target MATCHES "^(${allowed})/")
        list(APPEND _failures "${_file}: includes \"${_target}\" from outside ${allowed}")
      endif()
    endforeach()
  endforeach()
  set(_failures "${_failures}" PARENT_SCOPE)
endfunction()
check_own_includes(hostsdk "hostsdk")
check_own_includes(tools/host "hostsdk|host|common")
check_own_includes(tools/common "common")

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "Include rules (direction between layers, heavy headers):\n  ${_text}")
endif()
