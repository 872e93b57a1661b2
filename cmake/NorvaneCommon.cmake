# Shared compile settings and the helpers that every folder uses.

add_library(norvane_options INTERFACE)
target_compile_options(norvane_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# The plain build gates warnings.  Sanitizer instrumentation makes GCC's flow
# warnings (-Warray-bounds, -Wstringop-overflow) see paths that cannot run, so
# a sanitized build reports warnings without failing on them.
if(NORVANE_WERROR AND NOT NORVANE_SANITIZE)
  target_compile_options(norvane_options INTERFACE -Werror)
endif()
target_compile_definitions(norvane_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
target_include_directories(norvane_options INTERFACE ${PROJECT_SOURCE_DIR})

# A sanitized build instruments every target, programs and tests alike; any
# finding fails the test that made it.
set(NORVANE_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)
if(NORVANE_SANITIZE)
  # -O1 with line tables: traces stay readable and the build stays quick.
  add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  list(APPEND NORVANE_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# norvane_library(<name> SOURCES ... LIBS ...): a static library of one folder.
# Headers are included from the project root, e.g. #include "common/texts.h".
function(norvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC norvane_options ${ARG_LIBS})
endfunction()

# norvane_test(<name> SOURCES ... LIBS ...): one GoogleTest binary, one ctest entry.
# Each test binary runs offscreen with a C.UTF-8 locale; the shared main creates
# the QApplication.  Tests that need files use tests/support/workdir.h.
function(norvane_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE norvane_test_main ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${NORVANE_TEST_ENVIRONMENT};NORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};NORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# norvane_bench(<name> SOURCES ... LIBS ...): a Google Benchmark binary (not run by ctest).
# APP WIDGETS or APP GUI: the benchmark draws and gets the main with an application
# object (bench/support); without APP it gets Google Benchmark's own main.
function(norvane_bench name)
  cmake_parse_arguments(ARG "" "APP" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_APP STREQUAL "WIDGETS")
    set(main norvane_bench_main_widgets)
  elseif(ARG_APP STREQUAL "GUI")
    set(main norvane_bench_main_gui)
  else()
    set(main benchmark::benchmark_main)
  endif()
  target_link_libraries(${name} PRIVATE norvane_options benchmark::benchmark ${main} ${ARG_LIBS})
endfunction()

# norvane_collect_links(<target> <out-var>): every library a target reaches
# through its link interface, directly or through other targets.
function(norvane_collect_links target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND queue ${direct})
        endif()
      endif()
      get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND queue ${iface})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# norvane_core_targets(<target>...): logic libraries that must stay free of the
# GUI and of the sound device; the configuration stops when one reaches them.
function(norvane_core_targets)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    norvane_collect_links(${target} reached)
    foreach(forbidden Qt6::Gui Qt6::Widgets Qt::Gui Qt::Widgets Qt6::GuiPrivate Qt6::WidgetsPrivate PkgConfig::ALSA
                      platform_gui platform_alsa)
      if(forbidden IN_LIST reached)
        message(FATAL_ERROR "Core target '${target}' reaches '${forbidden}': logic libraries must not link the GUI or the sound device")
      endif()
    endforeach()
  endforeach()
endfunction()
