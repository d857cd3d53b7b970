# One library per source folder. Sources are picked up from the folder so that adding a file
# needs no edit here; what a library may link to is stated explicitly in its own CMakeLists.
function(qakb_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;DIRS;EXCLUDE" ${ARGN})
  set(dirs ${ARG_DIRS})
  if(NOT dirs)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX ${pattern})
  endforeach()
  add_library(${name} STATIC ${sources})
  # Includes name their folder ("store/table.h"). Each library gets an include root of its own
  # that holds only its own folders, so a header is found only through a library one links to:
  # a back edge between layers fails to compile instead of passing unnoticed.
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  foreach(dir ${dirs})
    get_filename_component(leaf ${dir} NAME)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${dir} ${root}/${leaf} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Every tst_*.cpp in a test folder becomes one QtTest binary registered with CTest, labelled
# with its folder (core, store, data, ui) and run on the offscreen platform. Fixtures come from
# qakb_storefixtures, window helpers from qakb_windowsupport. The tests of the folders without
# windows are also gathered in the global property QAKB_TESTS_WITHOUT_WINDOWS.
function(qakb_test_folder)
  cmake_parse_arguments(ARG "WITHOUT_WINDOWS" "LABEL" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    # Header-only helpers (support/filesizelimit.h) are open to every test, even without the library.
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/qakb_storefixtures)
    target_compile_definitions(${name} PRIVATE QAKB_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300
                                            LABELS "${ARG_LABEL}")
    if(ARG_WITHOUT_WINDOWS)
      set_property(GLOBAL APPEND PROPERTY QAKB_TESTS_WITHOUT_WINDOWS ${name})
    endif()
  endforeach()
endfunction()
