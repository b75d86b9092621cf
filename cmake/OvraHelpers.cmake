# Build helpers shared by every area of the register.
#
# The App library is put together from one static library per area (a shared one with OVRA_SHARED_AREAS). Each area names its layer:
#   core      - no QtWidgets (models, money, api, db, sync, state, ...)
#   widgets   - the UI kit and theme; may use core
#   features  - screens; may use widgets and core
#   app       - the entry point and root view
# A core area that asks for QtWidgets, or for a library of a higher layer, stops the configure step,
# so a wrong-way dependency can never build.

set_property(GLOBAL PROPERTY OVRA_AREA_LIBS "")

function(_ovra_layer_rank layer out)
  if(layer STREQUAL "core")
    set(${out} 0 PARENT_SCOPE)
  elseif(layer STREQUAL "widgets")
    set(${out} 1 PARENT_SCOPE)
  elseif(layer STREQUAL "features")
    set(${out} 2 PARENT_SCOPE)
  elseif(layer STREQUAL "app")
    set(${out} 3 PARENT_SCOPE)
  else()
    message(FATAL_ERROR "Unknown layer '${layer}'")
  endif()
endfunction()

set_property(GLOBAL PROPERTY OVRA_SCREEN_AREAS "")

# True when one of `sources` (or the header beside a listed .cpp, which moc also reads) declares a QObject, a gadget or
# a namespace with meta-data, or includes a .moc file.
function(_ovra_sources_need_moc dir out)
  foreach(source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    set(files "${source}")
    if(source MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
      list(APPEND files "${header}")
    endif()
    foreach(file IN LISTS files)
      if(EXISTS "${file}")
        file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"" LIMIT_COUNT 1)
        if(hits)
          set(${out} ON PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# ovra_add_area(NAME ovra_money LAYER core SOURCES a.cpp b.h DEPS ovra_json Qt6::Core)
# A feature area with pages names its registration function, `void fn(ovra::ScreenRegistry &)`:
#   ovra_add_area(NAME ovra_features_roster LAYER features SCREENS registerRosterScreens SOURCES ... DEPS ...)
# moc runs only for an area whose sources declare a Q_OBJECT (or Q_GADGET, Q_NAMESPACE): for the others its empty
# output would still cost a compile each. That is read when the build is configured, so the first Q_OBJECT in an
# existing file of such an area needs a configure step (`cmake <build folder>`, or any edit of a CMakeLists.txt);
# until then the link reports a missing vtable or staticMetaObject. MOC turns moc on regardless.
function(ovra_add_area)
  cmake_parse_arguments(A "MOC" "NAME;LAYER;SCREENS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_NAME OR NOT A_LAYER)
    message(FATAL_ERROR "ovra_add_area needs NAME and LAYER")
  endif()
  if(A_LAYER STREQUAL "core" AND "Qt6::Widgets" IN_LIST A_DEPS)
    message(FATAL_ERROR "${A_NAME}: core areas may not use QtWidgets")
  endif()
  if(OVRA_SHARED_AREAS)
    add_library(${A_NAME} SHARED ${A_SOURCES})
    # Calls inside the library bind to its own functions when it is linked, not looked up at every start.
    target_link_options(${A_NAME} PRIVATE -Wl,-Bsymbolic-functions)
  else()
    add_library(${A_NAME} STATIC ${A_SOURCES})
  endif()
  if(NOT A_MOC)
    _ovra_sources_need_moc("${CMAKE_CURRENT_SOURCE_DIR}" needs_moc ${A_SOURCES})
    if(NOT needs_moc)
      set_target_properties(${A_NAME} PROPERTIES AUTOMOC OFF)
    endif()
  endif()
  target_include_directories(${A_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  set_target_properties(${A_NAME} PROPERTIES OVRA_LAYER ${A_LAYER})
  set_property(GLOBAL APPEND PROPERTY OVRA_AREA_LIBS ${A_NAME})
  if(A_SCREENS)
    if(NOT A_LAYER STREQUAL "features")
      message(FATAL_ERROR "${A_NAME}: only feature areas register pages")
    endif()
    set_property(GLOBAL APPEND PROPERTY OVRA_SCREEN_AREAS "${A_NAME}:${A_SCREENS}")
  endif()
endfunction()

# Once every area is known: writes the one function that registers the pages of every feature area that named
# its registration function (registerAllScreens, declared in app/all_screens.h) and builds it into `target`,
# which then links those areas. The app never lists the features itself.
function(ovra_generate_screen_registry target)
  get_property(areas GLOBAL PROPERTY OVRA_SCREEN_AREAS)
  set(declarations "")
  set(calls "")
  set(libs "")
  foreach(entry IN LISTS areas)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 lib)
    list(GET parts 1 fn)
    string(APPEND declarations "void ${fn}(ScreenRegistry &screens);\n")
    string(APPEND calls "    ${fn}(screens);\n")
    list(APPEND libs ${lib})
  endforeach()
  set(file "${PROJECT_BINARY_DIR}/generated/all_screens.cpp")
  set(text "// Written by the build (ovra_generate_screen_registry): the pages of every feature area.\n")
  string(APPEND text "#include \"app/all_screens.h\"\n\nnamespace ovra {\n\n${declarations}\n")
  string(APPEND text "void registerAllScreens(ScreenRegistry &screens) {\n${calls}}\n\n}  // namespace ovra\n")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
  target_sources(${target} PRIVATE "${file}")
  target_link_libraries(${target} PUBLIC ${libs})
endfunction()

# Checks, once every area is known, that no area links one of a higher layer.
function(ovra_check_layers)
  get_property(libs GLOBAL PROPERTY OVRA_AREA_LIBS)
  foreach(lib IN LISTS libs)
    get_target_property(layer ${lib} OVRA_LAYER)
    _ovra_layer_rank(${layer} rank)
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep})
        get_target_property(dep_layer ${dep} OVRA_LAYER)
        if(dep_layer)
          _ovra_layer_rank(${dep_layer} dep_rank)
          if(dep_rank GREATER rank)
            message(FATAL_ERROR "${lib} (${layer}) may not depend on ${dep} (${dep_layer})")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# ovra_add_test(NAME test_money SOURCES money_test.cpp LIBS ovra_money [GUI])
# One executable per area, run headless by ctest. GUI tests get a QApplication, others a QCoreApplication.
# Tests declare no QObject classes of their own (the fakes that do live in tests/support), so moc does not run on
# them: its empty output would still cost a compile with the precompiled header each. A test that needs moc says MOC.
#
# Screenshot tests (the pictures under <build>/screenshots/) carry the ctest label `screenshots`, so a person can
# run only them (`ctest -L screenshots`) or skip them (`ctest -LE screenshots`). An executable named `*_screenshots`
# is labelled whole; one that holds a screenshot suite beside other tests names it with SCREENSHOTS (a gtest filter,
# "ApprovalScreenshots.*"), and ctest then runs that suite as `<name>_screenshots` and the rest as `<name>`.
function(ovra_add_test)
  cmake_parse_arguments(T "GUI;MOC" "NAME;TIMEOUT;SCREENSHOTS" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(NOT T_MOC)
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC OFF)
  endif()
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE ovra_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE ovra_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ovra_test_support GTest::gtest GTest::gmock)
  # A position-dependent executable: the sanitizers' per-check records would otherwise need millions of load-time
  # relocations (a third of each test's size, paid again at every start).
  target_link_options(${T_NAME} PRIVATE -no-pie)
  set(entries ${T_NAME})
  if(T_SCREENSHOTS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_filter=-${T_SCREENSHOTS})
    add_test(NAME ${T_NAME}_screenshots COMMAND ${T_NAME} --gtest_filter=${T_SCREENSHOTS})
    set_tests_properties(${T_NAME}_screenshots PROPERTIES LABELS screenshots)
    list(APPEND entries ${T_NAME}_screenshots)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(T_NAME MATCHES "_screenshots$")
      set_tests_properties(${T_NAME} PROPERTIES LABELS screenshots)
    endif()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Leaks are looked for at each executable's exit (a register runs all day); the suppressions name only what the
  # platform's libraries keep until the process ends.
  set(lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
  set_tests_properties(${entries} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;${lsan};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;OVRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};OVRA_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# Adds every folder below `root` that holds a CMakeLists.txt, so an area is picked up by being there.
function(ovra_add_subdirectories root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${root}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(file IN LISTS lists)
    get_filename_component(dir "${file}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()

# ---------------------------------------------------------------------------------------------------------------
# Build speed. Most of a cold build is spent parsing the same heavy headers (Qt, QCoro, the JSON library,
# GoogleTest) and generating code for the same templates in every translation unit. Two levers, both on by
# default and both switchable for measuring:
#   OVRA_PCH    precompiles cmake/pch/common.h (tests: cmake/pch/test.h) three times in all, shared by every target
#   OVRA_UNITY  compiles the sources of each target in batches of OVRA_UNITY_BATCH files
# Files of one batch share a translation unit, so two file-local helpers of the same name clash: share the helper
# (it is usually a duplicate) or rename it. A source that really cannot share a batch is marked in its
# CMakeLists.txt with
#   set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
option(OVRA_PCH "Precompile the common headers once, shared by every target" ON)
option(OVRA_UNITY "Compile each target's sources in batches" ON)
set(OVRA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(_ovra_targets_below dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ovra_targets_below("${sub}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target that only builds one precompiled header for others to reuse (target_precompile_headers REUSE_FROM).
# It links what the reusing targets link, so the header's guarded groups see the same libraries.
function(_ovra_pch_host name header)
  file(WRITE "${PROJECT_BINARY_DIR}/${name}_anchor.cpp" "// Builds the precompiled header ${name} shares.\n")
  add_library(${name} OBJECT "${PROJECT_BINARY_DIR}/${name}_anchor.cpp")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE "${header}")
endfunction()

# Compiles the target's own .cpp files in batches of OVRA_UNITY_BATCH, in the order they are listed. Each batch is a
# file in the build folder that includes its sources by a path relative to itself (CMake's own unity files name them
# by absolute path, which the compiler cache then sees as different code in every clone).
function(_ovra_batch_sources target dir)
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary ${target} BINARY_DIR)
  set(batch_dir "${binary}/CMakeFiles/${target}.dir/Batch")
  set(own)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    # Only files of the checkout: generated ones (in the build folder, which may lie inside it) stay on their own.
    string(FIND "${source}" "${PROJECT_BINARY_DIR}/" in_build)
    string(FIND "${source}" "${PROJECT_SOURCE_DIR}/" in_tree)
    if(in_build EQUAL 0 OR NOT in_tree EQUAL 0)
      continue()
    endif()
    get_source_file_property(skip "${source}" DIRECTORY "${dir}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    list(APPEND own "${source}")
  endforeach()
  list(LENGTH own count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(batch_index 0)
  set(content "")
  set(batches)
  foreach(source IN LISTS own)
    file(RELATIVE_PATH relative "${batch_dir}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR index "${index} + 1")
    math(EXPR left "${count} - ${index}")
    math(EXPR in_batch "${index} % ${OVRA_UNITY_BATCH}")
    if(in_batch EQUAL 0 OR left EQUAL 0)
      set(batch "${batch_dir}/batch_${batch_index}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "// Generated: compiles these sources as one unit.\n${content}" @ONLY)
      list(APPEND batches "${batch}")
      set(content "")
      math(EXPR batch_index "${batch_index} + 1")
    endif()
  endforeach()
  set_source_files_properties(${own} DIRECTORY "${dir}" PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# Applies the speed levers to every C++ target of the project; called once at the end of the top-level list.
# Precompiled headers are shared: one for the core, one for the kit, screens and app, one for the tests, each
# built once by a host target of its own (building one per target cost ~12 CPU-seconds each, more than a batch
# saves from it). A target whose flags differ from its host's would silently parse the headers itself.
function(ovra_tune_build)
  _ovra_targets_below("${PROJECT_SOURCE_DIR}" targets)
  if(OVRA_PCH)
    set(pch "${PROJECT_SOURCE_DIR}/cmake/pch")
    _ovra_pch_host(ovra_pch_core "${pch}/common.h" Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
    _ovra_pch_host(ovra_pch_ui "${pch}/common.h" Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json)
    # Not Qt's test library: it defines its build folder for each target, which would make the header unusable
    # everywhere but in the host's own folder. Tests with and without widgets differ in Qt's defines, so they
    # have one header each.
    if(TARGET GTest::gtest)
      _ovra_pch_host(ovra_pch_test "${pch}/test.h" GTest::gtest GTest::gmock Qt6::Core QCoro6::Core
                     nlohmann_json::nlohmann_json)
      _ovra_pch_host(ovra_pch_test_gui "${pch}/test.h" GTest::gtest GTest::gmock Qt6::Widgets QCoro6::Core
                     nlohmann_json::nlohmann_json)
    endif()
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # Every target of ours is batched: the screens and the kit too (their file-local layout constants carry the
    # page's or the element's name, so two of them never meet in one batch).
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
    if(OVRA_UNITY AND rel MATCHES "^(src|tests|host)(/|$)")
      _ovra_batch_sources(${target} "${dir}")
      # In a batch every source counts as an included file, and GCC then flags each coroutine frame that holds a
      # file-local type; the warning is only meaningful for real headers.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    if(NOT OVRA_PCH)
      continue()
    endif()
    # The header a target reuses follows what it links: GoogleTest, widgets, or neither (Qt's and GoogleTest's
    # defines must match the host's).
    get_target_property(links ${target} LINK_LIBRARIES)
    set(test OFF)
    set(gui OFF)
    foreach(lib IN LISTS links)
      if(lib MATCHES "^(GTest::gtest|ovra_test_support|ovra_test_main_core|ovra_test_main_gui)$")
        set(test ON)
      endif()
      if(lib MATCHES "^(ovra_test_main_gui|ovra_screen_rig|Qt6::Widgets|ovra_widgets.*|ovra_features.*|ovra_app)$")
        set(gui ON)
      endif()
    endforeach()
    if(rel MATCHES "^(src/widgets|src/features|src/app|host)(/|$)")
      set(gui ON)
    endif()
    if(test AND TARGET ovra_pch_test)
      set(host ovra_pch_test)
      if(gui)
        set(host ovra_pch_test_gui)
      endif()
    elseif(gui)
      set(host ovra_pch_ui)
    elseif(rel MATCHES "^(src|tests)(/|$)")
      set(host ovra_pch_core)
    else()
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()
