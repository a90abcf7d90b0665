# Every test run by ctest keeps its settings, runtime, cache and data files
# in folders of the build tree, never in the user's own: a test that opens
# a file dialog or a settings file would otherwise leave its traces there.
set(COMMLOG_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${COMMLOG_TEST_HOME}/config ${COMMLOG_TEST_HOME}/cache ${COMMLOG_TEST_HOME}/data
     ${COMMLOG_TEST_HOME}/runtime)
file(CHMOD ${COMMLOG_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Gives every test of the calling directory those folders. Call it as
#   cmake_language(DEFER CALL commlog_isolate_tests)
# at the top of a CMakeLists.txt that adds tests, so that it runs after all
# of the directory's own test properties are set.
function(commlog_isolate_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "XDG_CONFIG_HOME=${COMMLOG_TEST_HOME}/config"
      "XDG_CACHE_HOME=${COMMLOG_TEST_HOME}/cache"
      "XDG_DATA_HOME=${COMMLOG_TEST_HOME}/data"
      "XDG_RUNTIME_DIR=${COMMLOG_TEST_HOME}/runtime")
  endforeach()
endfunction()
