# Build helpers shared by every area.

set(QV_WARNINGS -Wall -Wextra)

# Debug information is most of a build's size on disk and a third of its
# compile time. The sanitiser and fuzz builds need only line tables for their
# reports, and are optimised at -O1 as the sanitisers advise (a fifth less
# compile time than -O2; their tests stay fast). The regular build keeps full
# information, compressed (about half the size; gdb and addr2line read it as
# is), unless QV_LINE_TABLES asks for line tables only, as a throwaway build
# (CI's) does.
option(QV_LINE_TABLES "Regular build with line tables only as debug information" OFF)
if(QV_FUZZ OR NOT QV_SANITIZE STREQUAL "")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
elseif(QV_LINE_TABLES)
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
else()
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-gz>)
    add_link_options($<$<CONFIG:RelWithDebInfo,Debug>:-gz>)
endif()

if(QV_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # g++ 12 reports uninitialised reads inside std::variant moves once the
    # sanitisers instrument them; the regular build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(QV_CHECKED=1)
elseif(QV_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT QV_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QV_SANITIZE must be empty, address or thread")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(QV_CHECKED=1)
endif()
if(QV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# qv_add_library(<area> [DEPS lib...] [SOURCES extra...])
# One static library per area, named after its folder; every .cpp of the folder
# (recursively) belongs to it.
function(qv_add_library area)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs AND NOT ARG_SOURCES)
        # An area of headers alone (interfaces, value types) has nothing to archive.
        add_library(${area} INTERFACE)
        target_include_directories(${area} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
        target_link_libraries(${area} INTERFACE ${ARG_DEPS} Threads::Threads)
        return()
    endif()
    add_library(${area} STATIC ${srcs} ${ARG_SOURCES})
    target_include_directories(${area} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${area} PRIVATE ${QV_WARNINGS})
    target_link_libraries(${area} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# qv_collect(<group> <target>): <group> builds every target collected into it,
# so a stage that runs one label builds only the executables that label runs
# (qv_unit_tests, qv_concurrency_tests, qv_oracle_tests, qv_fuzzers). A test
# executable that is not built leaves an unlabelled placeholder test, which a
# label filter skips.
function(qv_collect group target)
    if(NOT TARGET ${group})
        add_custom_target(${group})
    endif()
    add_dependencies(${group} ${target})
endfunction()

# qv_add_tests(<area> DEPS lib... [DATA_DIR dir])
# Builds <area>_tests from tests/<area>/*Test.cpp. Tests are labelled by file:
#   *OracleTest.cpp      -> oracle (compared with real PHP or a real tool)
#   *ConcurrencyTest.cpp -> concurrency (run by the regular, address- and thread-sanitiser builds)
#   everything else      -> unit
function(qv_add_tests area)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
    set(unit "")
    set(oracle "")
    set(conc "")
    foreach(f IN LISTS all)
        if(f MATCHES "OracleTest\\.cpp$")
            list(APPEND oracle ${f})
        elseif(f MATCHES "ConcurrencyTest\\.cpp$")
            list(APPEND conc ${f})
        else()
            list(APPEND unit ${f})
        endif()
    endforeach()
    foreach(kind IN ITEMS unit oracle conc)
        if(NOT ${kind})
            continue()
        endif()
        if(kind STREQUAL "unit")
            set(exe ${area}_tests)
            set(labels unit)
        elseif(kind STREQUAL "oracle")
            set(exe ${area}_oracle_tests)
            set(labels oracle)
        else()
            set(exe ${area}_concurrency_tests)
            set(labels concurrency)
        endif()
        add_executable(${exe} ${${kind}} ${helpers})
        target_compile_options(${exe} PRIVATE ${QV_WARNINGS})
        target_compile_definitions(${exe} PRIVATE
            QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
        target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
        # A unit or concurrency test that hangs fails after its timeout
        # instead of holding the run; the oracles, whose corpora take longer,
        # keep the default.
        if(labels STREQUAL "oracle")
            gtest_discover_tests(${exe} PROPERTIES LABELS "${labels}" DISCOVERY_TIMEOUT 60)
        else()
            gtest_discover_tests(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 600 DISCOVERY_TIMEOUT 60)
        endif()
        qv_collect(qv_${labels}_tests ${exe})
    endforeach()
endfunction()

# qv_add_fuzzer(<name> <source> DEPS lib... [CORPUS dir] [ARGS flag...])
# A libFuzzer target, run by CTest for a short fixed time (label fuzz). CORPUS
# names a folder of seed inputs beside the source (regression inputs among
# them); libFuzzer adds what it finds to the first folder it is given, so the
# seeds follow a scratch folder of the build and the sources stay untouched.
# ARGS are further libFuzzer flags of the CTest run.
set(QV_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(qv_add_fuzzer name source)
    cmake_parse_arguments(ARG "" "CORPUS" "DEPS;ARGS" ${ARGN})
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE ${QV_WARNINGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set(corpus "")
    if(ARG_CORPUS)
        set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
        file(MAKE_DIRECTORY ${scratch})
        set(corpus ${scratch} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    endif()
    add_test(NAME fuzz.${name}
             COMMAND ${name} -max_total_time=${QV_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${ARG_ARGS} ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
    qv_collect(qv_fuzzers ${name})
endfunction()
