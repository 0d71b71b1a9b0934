# Helpers shared by every deliverable and test.

# tessel_add_plugin(<ClassName> SOURCES a.cpp b.cpp [LIBS x y] [FRAMEWORK variant])
# Builds a plug-in library named exactly <ClassName> (no "lib" prefix) into
# the program folder. Only CreateClassOnce is exported; the framework copy
# linked in stays private to the library.
function(tessel_add_plugin name)
  cmake_parse_arguments(P "" "FRAMEWORK" "SOURCES;LIBS" ${ARGN})
  if(NOT P_FRAMEWORK)
    set(P_FRAMEWORK tessel_framework)
  endif()
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${TESSEL_BIN_DIR})
  target_link_libraries(${name} PRIVATE ${P_FRAMEWORK} ${P_LIBS})
  if(TESSEL_FUZZ_ENGINE)
    # clang leaves the sanitizer runtimes to the program that loads the plug-in.
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  else()
    target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  endif()
  set_property(GLOBAL APPEND PROPERTY TESSEL_PLUGINS ${name})
endfunction()

# tessel_add_program(<name> SOURCES ... [LIBS ...] [FRAMEWORK variant])
# A program linked with the framework (the full variant unless another is named).
function(tessel_add_program name)
  cmake_parse_arguments(P "" "FRAMEWORK" "SOURCES;LIBS" ${ARGN})
  if(NOT P_FRAMEWORK)
    set(P_FRAMEWORK tessel_framework)
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_FRAMEWORK} ${P_LIBS})
  if(TESSEL_SANITIZE MATCHES "thread")
    # Child processes started from a thread keep that thread checked, and
    # read-write locks are seen as locks (see the two files).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitizers/VforkChildClone.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/sanitizers/ReadWriteLockAnnotations.cpp)
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=clone
                        -Wl,--export-dynamic-symbol=_ZN14QReadWriteLock*)
    target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  endif()
endfunction()

if(TESSEL_SANITIZE MATCHES "thread")
  set(TESSEL_TEST_TIME_FACTOR 4)
elseif(TESSEL_SANITIZE)
  set(TESSEL_TEST_TIME_FACTOR 2)
else()
  set(TESSEL_TEST_TIME_FACTOR 1)
endif()

# Every test home lies in one folder of the build tree.
set(TESSEL_TEST_HOMES ${CMAKE_BINARY_DIR}/tests/home)

# tessel_test_places(<out> <home>): the station's places (user data, shared
# documents, home) inside one test home.
function(tessel_test_places out home)
  set(${out} "XDG_DATA_HOME=${home}/data" "TESSEL_SHARED_DOCS=${home}/shared" "HOME=${home}"
             "TESSEL_TEST_HOME=${home}" PARENT_SCOPE)
endfunction()

# tessel_add_test(<name> SOURCES ... [LIBS ...] [FRAMEWORK variant] [ENV k=v ...]
#                 [PLUGINS <Class> ...] [TIMEOUT s] [LABELS label ...])
# A QtTest program run headless. Every place of the station points into a
# fresh folder under the build tree, so no test touches the user's data.
# PLUGINS names the plug-ins the test loads, so that building the test
# brings them up to date (a full build builds every plug-in anyway). Each
# test carries its area's label (the name of its folder under tests/) and
# the LABELS given (ctest -L no-loss: the tests of lost or misreported data).
function(tessel_add_test name)
  cmake_parse_arguments(P "" "FRAMEWORK;TIMEOUT" "SOURCES;LIBS;ENV;PLUGINS;LABELS" ${ARGN})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 300)
  endif()
  # A timeout only catches a hang: sanitized programs run several times
  # slower, so their tests get that much longer.
  math(EXPR P_TIMEOUT "${P_TIMEOUT} * ${TESSEL_TEST_TIME_FACTOR}")
  tessel_add_program(${name} SOURCES ${P_SOURCES} FRAMEWORK ${P_FRAMEWORK}
    LIBS tessel_testsupport Qt6::Test ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  set(home ${TESSEL_TEST_HOMES}/${name})
  tessel_test_places(places ${home})
  # The offscreen screen is a station's 1280 x 1024: the offscreen platform's
  # own 800 x 800 is below the station's minimum, whose check would stop
  # every test that runs the event loop with a warning box.
  set(defaults "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/scripts/headless/screen-1280x1024.json"
               "TESSEL_PROGRAM_DIR=${TESSEL_BIN_DIR}" ${P_ENV})
  add_test(NAME ${name} COMMAND ${name})
  get_filename_component(area "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(labels ${area} ${P_LABELS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${P_TIMEOUT}
    LABELS "${labels}"
    ENVIRONMENT "${defaults};${places}")
  # The same environment, built into the program, so that it also runs on
  # its own from the build folder: the places always (no test touches the
  # user's own files), the rest unless the caller has set it.
  set(entries "")
  foreach(pair IN LISTS places)
    string(REPLACE "\\" "\\\\" pair "${pair}")
    string(REPLACE "\"" "\\\"" pair "${pair}")
    string(APPEND entries "    {\"${pair}\", 1},\n")
  endforeach()
  foreach(pair IN LISTS defaults)
    string(REPLACE "\\" "\\\\" pair "${pair}")
    string(REPLACE "\"" "\\\"" pair "${pair}")
    string(APPEND entries "    {\"${pair}\", 0},\n")
  endforeach()
  set(envsrc ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${envsrc} CONTENT
"// Generated: the environment CTest gives ${name}.
#include <cstdlib>
#include <cstring>
#include <string>
namespace {
struct Entry { const char* pair; int overwrite; };
const Entry kEntries[] = {
${entries}};
const char kHome[] = \"${home}\";
// A CTest entry of its own (tessel_add_test_entry) names its own home under
// the test homes' folder; anything else, or no entry, gets the program's.
std::string EntryHome()
{
    const char* given = std::getenv(\"TESSEL_TEST_HOME\");
    const std::string root = \"@TESSEL_TEST_HOMES@/\";
    if (!given || std::strncmp(given, root.c_str(), root.size()) != 0
        || std::strstr(given + root.size(), \"..\") || !given[root.size()])
        return std::string();
    return given;
}
__attribute__((constructor)) void TesselTestEnvironment()
{
    const std::string entryHome = EntryHome();
    for (const Entry& e : kEntries) {
        const char* eq = std::strchr(e.pair, '=');
        const std::string key(e.pair, size_t(eq - e.pair));
        std::string value(eq + 1);
        if (e.overwrite && !entryHome.empty() && value.compare(0, std::strlen(kHome), kHome) == 0)
            value = entryHome + value.substr(std::strlen(kHome));
        setenv(key.c_str(), value.c_str(), e.overwrite);
    }
}
} // namespace
" @ONLY)
  target_sources(${name} PRIVATE ${envsrc})
  if(P_PLUGINS)
    add_dependencies(${name} ${P_PLUGINS})
  endif()
endfunction()

# tessel_add_test_entry(<entry> <program> [ARGS ...] [COMMAND ...] [ENV k=v ...]
#                       [TIMEOUT s] [LABELS ...] [RESOURCE_LOCK ...])
# One more CTest entry of a test program made by tessel_add_test (another
# screen size, one test function): the program's environment with the
# places of a home of the entry's own, so that entries CTest runs side by
# side never share a home or a data folder. COMMAND replaces the plain
# "<program> ARGS" (a script that runs the program).
function(tessel_add_test_entry entry program)
  cmake_parse_arguments(P "" "TIMEOUT" "ARGS;COMMAND;ENV;LABELS;RESOURCE_LOCK" ${ARGN})
  get_test_property(${program} ENVIRONMENT env)
  get_test_property(${program} TIMEOUT timeout)
  get_test_property(${program} LABELS labels)
  if(P_TIMEOUT)
    math(EXPR timeout "${P_TIMEOUT} * ${TESSEL_TEST_TIME_FACTOR}")
  endif()
  if(P_LABELS)
    set(labels ${P_LABELS})
  endif()
  tessel_test_places(places ${TESSEL_TEST_HOMES}/${entry})
  if(P_COMMAND)
    add_test(NAME ${entry} COMMAND ${P_COMMAND})
  else()
    add_test(NAME ${entry} COMMAND ${program} ${P_ARGS})
  endif()
  # Later entries of one variable win: the entry's places and settings
  # come after the program's.
  set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}"
    ENVIRONMENT "${env};${places};${P_ENV}")
  if(P_RESOURCE_LOCK)
    set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK "${P_RESOURCE_LOCK}")
  endif()
endfunction()

# tessel_add_benchmark(<name> SOURCES ... [LIBS ...] [FRAMEWORK variant]): a
# benchmark program in build/bench, built with everything else and never run
# by CTest.
function(tessel_add_benchmark name)
  cmake_parse_arguments(P "" "FRAMEWORK" "SOURCES;LIBS" ${ARGN})
  tessel_add_program(${name} SOURCES ${P_SOURCES} FRAMEWORK ${P_FRAMEWORK} LIBS ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The Google Benchmark programs: scripts/bench.sh runs them, a test checks
  # that each one starts.
  if("tessel_bench_support" IN_LIST P_LIBS OR "benchmark::benchmark" IN_LIST P_LIBS)
    set_property(GLOBAL APPEND PROPERTY TESSEL_GBENCH_PROGRAMS ${name})
  endif()
  if(TARGET tessel_all_plugins)
    add_dependencies(${name} tessel_all_plugins)
  endif()
endfunction()

# tessel_embed_version(<target>): gives a program the version block that the
# version-information library (app/verprobe) reads: the project version as
# its file version, four numbers separated by commas ("5,0,0,0").
function(tessel_embed_version target)
  set(parts)
  foreach(p MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${p}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${PROJECT_VERSION_${p}})
    endif()
  endforeach()
  list(JOIN parts "," text)
  string(LENGTH "${text}" n)
  math(EXPR lo "${n} % 256")
  math(EXPR hi "${n} / 256")
  set(bytes "${lo}, ${hi},")
  string(LENGTH "${text}" len)
  math(EXPR last "${len} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${text}" ${i} 1 ch)
    set(bytes "${bytes} '${ch}', 0,")
  endforeach()
  set(TESSEL_VERSION_TARGET ${target})
  string(MAKE_C_IDENTIFIER ${target} TESSEL_VERSION_SYMBOL)
  set(TESSEL_VERSION_BYTES ${bytes})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/app/verprobe/VersionBlock.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
