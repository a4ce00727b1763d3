# Each library and test binary takes every source of its folder, so adding a file needs no CMake edit.

# -Og for a library or program of a Debug build with the sanitizers (KARVEN_SANITIZE_OPTIMIZE).
function(karven_sanitized_opt target)
  if(KARVEN_SANITIZE AND KARVEN_SANITIZE_OPTIMIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-Og>)
  endif()
endfunction()

# The same for single sources of a test binary (relative to tests/; called from tests/CMakeLists.txt). A precompiled
# header made at -O0 does not fit them, so they include their headers themselves. The source of a test binary's folder
# is compiled in an object library of its own, <binary>_opt, whose objects are put first on the binary's link line:
# the linker keeps the first copy it meets of an inline function or template that the -O0 sources use too, and
# otherwise the helper would call the -O0 copies of them.
function(karven_sanitized_opt_sources)
  if(KARVEN_SANITIZE AND KARVEN_SANITIZE_OPTIMIZE)
    foreach(src ${ARGN})
      get_filename_component(dir ${src} DIRECTORY)
      get_property(target GLOBAL PROPERTY KARVEN_TEST_BINARY_OF_${dir})
      if(NOT target)
        set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/${src} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Debug>:-Og>
                                    SKIP_PRECOMPILE_HEADERS ON)
        continue()
      endif()
      set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/sanitized_opt/${src})
      file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${CMAKE_SOURCE_DIR}/tests/${src}\"\n")
      set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/${src} PROPERTIES HEADER_FILE_ONLY ON)
      if(NOT TARGET ${target}_opt)
        add_library(${target}_opt OBJECT)
        get_property(deps GLOBAL PROPERTY KARVEN_TEST_DEPS_OF_${dir})
        target_link_libraries(${target}_opt PRIVATE ${deps})
        target_include_directories(${target}_opt PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target}_opt PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
        target_compile_options(${target}_opt PRIVATE $<$<CONFIG:Debug>:-Og>)
        karven_quiet_gcc12_restrict(${target}_opt)
        target_link_options(${target} BEFORE PRIVATE $<TARGET_OBJECTS:${target}_opt>)
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_OBJECTS:${target}_opt>)
        add_dependencies(${target} ${target}_opt)
      endif()
      target_sources(${target}_opt PRIVATE ${wrapper})
    endforeach()
  endif()
endfunction()

# The headers nearly every test source includes (GoogleTest and the standard headers it and the tests use), compiled
# once into a precompiled header of <owner>, a test support library; the test binaries reuse it. GCC takes a
# precompiled header only when the flags that shape code match (CMake adds -Winvalid-pch, so a source that cannot
# take it says so): the GUI tests (Qt asks for -fPIC) have their own, which holds Qt's headers too.
set(KARVEN_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <random> <set> <sstream> <string> <utility> <vector>)
# Qt's widgets, painting and core classes: every source of the window libraries and of their tests includes a
# good part of them, and parsing them costs most of a short window source's compile time.
set(KARVEN_QT_PCH_HEADERS <QtWidgets>)
function(karven_test_pch owner)
  target_precompile_headers(${owner} PRIVATE ${KARVEN_TEST_PCH_HEADERS})
  karven_ccache_pch(${owner})
endfunction()
function(karven_gui_test_pch owner)
  target_precompile_headers(${owner} PRIVATE ${KARVEN_TEST_PCH_HEADERS} ${KARVEN_QT_PCH_HEADERS})
  karven_ccache_pch(${owner})
endfunction()

# karven_qt_pch(<owner> [<target>...]): the window libraries' precompiled header (Qt's and the standard headers
# their sources use), made by <owner> and reused by the <target>s; all of them take Qt's -fPIC and the libraries'
# optimisation, so one header fits them all.
set(KARVEN_QT_LIB_PCH_HEADERS ${KARVEN_QT_PCH_HEADERS} <algorithm> <cmath> <cstdint> <filesystem> <fstream>
    <functional> <memory> <sstream> <string> <vector>)
function(karven_qt_pch owner)
  target_precompile_headers(${owner} PRIVATE ${KARVEN_QT_LIB_PCH_HEADERS})
  karven_ccache_pch(${owner})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${owner})
    karven_ccache_pch(${target})
  endforeach()
endfunction()

# ccache reuses results of sources compiled with a precompiled header only when told that the header's macros and
# time stamps may be ignored (the header's own contents are still hashed). Clang must also leave the time stamps of
# the headers out of the precompiled header, or it refuses one that ccache restored.
function(karven_ccache_pch target)
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(launcher AND launcher MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${launcher}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()

# Unity builds: a target compiles its sources in batches of KARVEN_UNITY_BATCH, one translation unit each, so the
# headers they share (GoogleTest, Qt, the standard library, the kernel's) are parsed once per batch instead of once
# per source. Sources with flags of their own (the -Og ones of the tests) stay apart. Every file-local name of a
# folder is therefore unique in its folder, a source's macros end with it, and a `using namespace` at file scope
# names only what no other source of the folder defines.
option(KARVEN_UNITY "Compile the sources of each library and test binary in batches (unity builds)" ON)
set(KARVEN_UNITY_BATCH 8 CACHE STRING "Sources per translation unit of a unity build")
function(karven_unity target)
  if(KARVEN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KARVEN_UNITY_BATCH})
  endif()
endfunction()

# karven_library(<name> <dir relative to src/> [QT] [ALONE | TUNED] [DEPS <targets>...])
# QT: the folder's classes use Qt's meta-object system, so moc runs over it (and over no other library).
# ALONE: every source is its own translation unit (no unity build), for sources whose code depends on what each
# translation unit holds, such as functions cloned per instruction set.
# TUNED: the same in optimised builds (all but Debug), for code whose speed rests on what the compiler inlines: in
# a batch of sources the inliner's budget for the translation unit runs out and leaves hot helpers out of line.
# PROFILED: optimised with the profile of training runs where the build takes one (see karven_profile_training).
function(karven_library name dir)
  cmake_parse_arguments(ARG "QT;ALONE;TUNED;PROFILED" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    if(ARG_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    if(KARVEN_WERROR)
      target_compile_options(${name} PRIVATE -Werror)
    endif()
    karven_sanitized_opt(${name})
    if(NOT ARG_ALONE AND NOT (ARG_TUNED AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug"))
      karven_unity(${name})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_PROFILED AND KARVEN_PGO_ACTIVE)
      karven_profiled_library(${name} "${srcs}" "${ARG_DEPS}")
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# GCC 12 optimising inlined std::string copies reports them as overlapping (-Wrestrict), a known false positive of that release;
# the tests build many strings, so the false positive is silenced there and only for that compiler.
function(karven_quiet_gcc12_restrict target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# karven_test_needs(<target>...): the test tree's target karven_test_all (what make test builds there) builds the
# targets too: every test binary, each program or tool a test starts, and the tools no test starts (compiled so
# that a change of a library they use cannot break them unseen; their runs are the optimised tree's).
function(karven_test_needs)
  if(NOT TARGET karven_test_all)
    add_custom_target(karven_test_all)
  endif()
  add_dependencies(karven_test_all ${ARGN})
endfunction()

# The test binary <name> of every source in tests/<dir>/, linked with <support> (which holds its main) and
# <deps>; sets karven_test_made in the caller to whether the folder had sources.
function(karven_test_binary name dir support deps)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  set(karven_test_made FALSE PARENT_SCOPE)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # For karven_sanitized_opt_sources: the binary of the folder and what it links.
  set_property(GLOBAL PROPERTY KARVEN_TEST_BINARY_OF_${dir} ${name})
  set_property(GLOBAL PROPERTY KARVEN_TEST_DEPS_OF_${dir} ${deps} ${support} GTest::gtest GTest::gmock)
  # CTest starts a test binary once per test. Linked position-dependent, it starts without the dynamic
  # relocation of its static data, which under the sanitizers is tens of megabytes of pointer tables: that
  # saves some 40 % of the start-up cost of the larger binaries. (The sources keep the code model their libraries ask
  # for; Qt's must be position independent, which a position-dependent executable may hold.)
  target_link_options(${name} PRIVATE -no-pie)
  target_link_libraries(${name} PRIVATE ${deps} ${support} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM ${support})
  karven_ccache_pch(${name})
  karven_quiet_gcc12_restrict(${name})
  karven_unity(${name})
  target_compile_definitions(${name} PRIVATE KARVEN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/${dir}/data")
  karven_test_needs(${name})
  set(karven_test_made TRUE PARENT_SCOPE)
endfunction()

# karven_test(<name> <dir relative to tests/> [LABEL <label>] [DEPS <targets>...]); the label defaults to `unit`.
function(karven_test name dir)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  karven_test_binary(${name} ${dir} karven_test_support "${ARG_DEPS}")
  if(karven_test_made)
    karven_discover_tests(${name} ${ARG_LABEL})
  endif()
endfunction()

# CTest labels: `unit` (library tests under the sanitizers), `oracle` (whole programs of the optimised build against
# independent results), `e2e` (whole programs of this build), `fuzz-corpus` (the inputs the fuzzers kept).
# karven_discover_tests(<test binary> <label> [<property> <value>...]): the binary's tests get the label (and the
# properties), except those whose suite or name holds "Corpus" (the fuzz corpora), which get `fuzz-corpus`.
function(karven_discover_tests target label)
  gtest_discover_tests(${target} TEST_FILTER "-*Corpus*" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS ${label} ${ARGN})
  gtest_discover_tests(${target} TEST_FILTER "*Corpus*" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS fuzz-corpus ${ARGN})
endfunction()

# karven_label_tests(<label> <test>...): label tests registered with add_test.
function(karven_label_tests label)
  set_tests_properties(${ARGN} PROPERTIES LABELS ${label})
endfunction()

# karven_bench(<name> <source> [DEPS <targets>...])
function(karven_bench name src)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# The installation tree of the build: programs go to <build>/root/bin/, `karven_root` copies data/ into
# <build>/root/ and makes <build>/root/tmp/, so that programs and the tests that start them find their files
# where an installation keeps them.
set(KARVEN_ROOT_DIR ${CMAKE_BINARY_DIR}/root)
add_custom_target(karven_root
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${KARVEN_ROOT_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KARVEN_ROOT_DIR}/tmp
  COMMENT "Installation tree in ${KARVEN_ROOT_DIR}")

# karven_program(<name> <sources>... [DEPS <targets>...]): an executable in <build>/root/bin/.
function(karven_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KARVEN_ROOT_DIR}/bin)
  if(KARVEN_WERROR)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  karven_sanitized_opt(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(${name} karven_root)
endfunction()

# karven_gui_test(<name> <dir relative to tests/> [DEPS <targets>...]): a test binary with the GUI test main
# (one QApplication on the offscreen platform, a watchdog against a modal dialog nobody closes). Besides the
# discovered tests, CTest runs the whole binary once more under de_DE.UTF-8 (<name>.GermanLocale), which it
# skips when that locale can be neither found nor made.
function(karven_gui_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  karven_test_binary(${name} ${dir} karven_gui_test_support "${ARG_DEPS}")
  if(NOT karven_test_made)
    return()
  endif()
  set(env "QT_QPA_PLATFORM=offscreen")
  karven_discover_tests(${name} unit ENVIRONMENT "${env}")
  add_test(NAME ${name}.GermanLocale COMMAND ${name})
  set_tests_properties(${name}.GermanLocale PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS unit
                       ENVIRONMENT "${env};KARVEN_TEST_GERMAN=1")
endfunction()

# karven_static_runner(<target>): in the optimised build (Release, no sanitizer in the flags) the program is linked
# statically, as a position-independent executable where the toolchain can (-static-pie), else -static, else with
# libstdc++ and libgcc alone linked in. Linked against the shared libraries, a short generator run spends most of its
# start-up in the dynamic loader relocating libstdc++ (CH4: 2.1 M instructions, 1.7 M of them the loader's; static:
# 0.37 M), which short runs on eight threads, some 50 ms long, feel. The runner looks up no user or host names, the
# one thing a static glibc needs the system's shared libraries for. KARVEN_STATIC_RUNNER=OFF keeps it
# dynamic.
option(KARVEN_STATIC_RUNNER "In a Release build without sanitizers, link the generator's runner statically" ON)
function(karven_static_runner target)
  if(NOT KARVEN_STATIC_RUNNER OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR KARVEN_SANITIZE
     OR "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize")
    return()
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie KARVEN_HAVE_STATIC_PIE)
  if(KARVEN_HAVE_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
    return()
  endif()
  check_linker_flag(CXX -static KARVEN_HAVE_STATIC)
  if(KARVEN_HAVE_STATIC)
    target_link_options(${target} PRIVATE -static)
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Profile-guided optimisation (GCC) of the optimised build: the libraries marked PROFILED are compiled a second time
# with counters (<name>_train, linked into <runner>_train), the instrumented runner runs a few short generations of
# both methods on one thread (cmake/KarvenPgoTrain.cmake), and the libraries themselves are compiled with the
# profile so gathered: branch layout, inlining and unrolling follow the measured counts. Functions the training never
# reached are optimised as without a profile (-fprofile-partial-training). The profile is a function of the sources
# and the training runs alone (one thread), so the build gives the same program each time; a source change of the
# runner's libraries runs the training again, and the profiled sources are compiled again only when their profile
# changed. KARVEN_PGO=OFF builds without; only a Release build with GCC and without sanitizers takes it.
option(KARVEN_PGO "In a Release build with GCC, optimise the generator with the profile of training runs" ON)
set(KARVEN_PGO_ACTIVE OFF)
if(KARVEN_PGO AND CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KARVEN_SANITIZE
   AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}" MATCHES "-fsanitize|-fprofile|--coverage")
  set(KARVEN_PGO_ACTIVE ON)
endif()
set(KARVEN_PGO_DIR ${CMAKE_BINARY_DIR}/pgo)
set_property(GLOBAL PROPERTY KARVEN_PROFILED_LIBRARIES "")

# The profile's use in a PROFILED library (called by karven_library); karven_profile_training makes its instrumented
# twin. The counters of a function are found by the name of the object's auxiliary files, which for a function local
# to its source also enters the function's identity: both objects of a source take the same one (-dumpbase, relative
# to the build tree, where every compilation runs). The twin compiles the library's own sources one by one in the
# folder of the training, where the source properties set here (the profile's stamp as an OBJECT_DEPENDS) do not
# reach it.
function(karven_profiled_library name srcs deps)
  if(KARVEN_UNITY AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    get_target_property(unity ${name} UNITY_BUILD)
    if(unity)
      message(FATAL_ERROR "${name}: a PROFILED library compiles its sources one by one (ALONE or TUNED)")
    endif()
  endif()
  target_compile_options(${name} PRIVATE -fprofile-use=${KARVEN_PGO_DIR}/profile/${name} -fprofile-partial-training
    -Wno-missing-profile)
  karven_profile_dumpbase(${name} ${srcs})
  set_source_files_properties(${srcs} PROPERTIES OBJECT_DEPENDS ${KARVEN_PGO_DIR}/profile/${name}.stamp)
  set_property(GLOBAL APPEND PROPERTY KARVEN_PROFILED_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY KARVEN_PROFILED_SOURCES_${name} ${srcs})
  set_property(GLOBAL PROPERTY KARVEN_PROFILED_DEPS_${name} ${deps})
endfunction()

# The auxiliary name of each source of PROFILED library <name> (in the current folder's source properties).
function(karven_profile_dumpbase name)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -dumpbase pgo/${name}/${rel})
  endforeach()
endfunction()

# karven_profile_training(<runner> <case>...): <runner>_train, the runner linked with the instrumented twins of the
# PROFILED libraries, and the training that makes their profiles; a case is FORMULA:METHOD, run on one thread.
function(karven_profile_training runner)
  if(NOT KARVEN_PGO_ACTIVE)
    return()
  endif()
  get_property(libs GLOBAL PROPERTY KARVEN_PROFILED_LIBRARIES)
  # The instrumented twins, <name>_train, and the counter files of their objects: the auxiliary name with its
  # folders as '#', below the library's folder of the training.
  set(expected)
  foreach(lib ${libs})
    get_property(lib_srcs GLOBAL PROPERTY KARVEN_PROFILED_SOURCES_${lib})
    get_property(lib_deps GLOBAL PROPERTY KARVEN_PROFILED_DEPS_${lib})
    set(train ${lib}_train)
    add_library(${train} STATIC EXCLUDE_FROM_ALL ${lib_srcs})
    target_include_directories(${train} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    if(KARVEN_WERROR)
      target_compile_options(${train} PRIVATE -Werror)
    endif()
    target_compile_options(${train} PRIVATE -fprofile-generate=${KARVEN_PGO_DIR}/train/${lib} -fprofile-update=single)
    karven_profile_dumpbase(${lib} ${lib_srcs})
    target_link_libraries(${train} PUBLIC ${lib_deps})
    target_link_options(${train} INTERFACE -fprofile-generate)
    foreach(src ${lib_srcs})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      string(REPLACE "/" "#" counters "${CMAKE_BINARY_DIR}/pgo/${lib}/${rel}.gcda")
      list(APPEND expected ${lib}/${counters})
    endforeach()
  endforeach()
  get_target_property(srcs ${runner} SOURCES)
  get_target_property(links ${runner} LINK_LIBRARIES)
  set(train_links)
  foreach(lib ${links})
    if(lib IN_LIST libs)
      list(APPEND train_links ${lib}_train)
    else()
      list(APPEND train_links ${lib})
    endif()
  endforeach()
  add_executable(${runner}_train EXCLUDE_FROM_ALL ${srcs})
  target_link_libraries(${runner}_train PRIVATE ${train_links})
  set(stamps)
  foreach(lib ${libs})
    list(APPEND stamps ${KARVEN_PGO_DIR}/profile/${lib}.stamp)
  endforeach()
  add_custom_command(OUTPUT ${stamps}
    COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:${runner}_train> -DPGO_DIR=${KARVEN_PGO_DIR} "-DLIBRARIES=${libs}"
            "-DCASES=${ARGN}" "-DEXPECTED=${expected}" -P ${CMAKE_SOURCE_DIR}/cmake/KarvenPgoTrain.cmake
    DEPENDS ${runner}_train ${CMAKE_SOURCE_DIR}/cmake/KarvenPgoTrain.cmake
    COMMENT "Training runs of ${runner} for the profile of ${libs}"
    VERBATIM)
  add_custom_target(${runner}_profile DEPENDS ${stamps})
  foreach(lib ${libs})
    add_dependencies(${lib} ${runner}_profile)
  endforeach()
endfunction()

# karven_link_rdkit(<target> <component>...): RDKit (Debian's librdkit-dev, which ships no CMake package files) for
# one target: its headers as system headers, so that they trip none of our warnings, and libRDKit<component>.so
# for each component, both private to the target.
set(KARVEN_RDKIT_INCLUDE_DIR /usr/include/rdkit CACHE PATH "RDKit's header folder")
function(karven_link_rdkit target)
  if(NOT EXISTS ${KARVEN_RDKIT_INCLUDE_DIR}/GraphMol/RWMol.h)
    message(FATAL_ERROR "RDKit's headers are not in ${KARVEN_RDKIT_INCLUDE_DIR} (Debian: librdkit-dev)")
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${KARVEN_RDKIT_INCLUDE_DIR})
  foreach(component ${ARGN})
    find_library(KARVEN_RDKIT_${component} RDKit${component} REQUIRED)
    target_link_libraries(${target} PRIVATE ${KARVEN_RDKIT_${component}})
  endforeach()
endfunction()
