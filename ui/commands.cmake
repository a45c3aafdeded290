# The commands, option capture and the folder history: their rules and the window side.
target_sources(norvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_history_rules.cpp)
target_sources(core_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_history_rules_test.cpp)

if(NORVANE_WINDOWS)
  target_sources(norvane_win PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/folder_history.cpp)

  # The commands on the real window with real jobs, and Norvane.exe end to end with the real checker.
  add_executable(ui_commands_test
    ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/end_to_end_test.cpp)
  target_link_libraries(ui_commands_test PRIVATE win_test_support gtest_main)
  target_compile_definitions(ui_commands_test PRIVATE
    NORVANE_EXE="$<TARGET_FILE:Norvane>"
    TARVIC_EXE="$<TARGET_FILE:Tarvic>"
    TARVIC_TESTDATA="${CMAKE_SOURCE_DIR}/tarvic/testdata")
  add_dependencies(ui_commands_test Norvane Tarvic)
  add_test(NAME ui_commands_test COMMAND ui_commands_test)
  set_tests_properties(ui_commands_test PROPERTIES
    ENVIRONMENT "NORVANE_TEST_ROOT=${CMAKE_BINARY_DIR}/test-tmp/ui_commands_test;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-tmp/ui_commands_test/xdg")
endif()
