# The commands, option capture and the folder history: their rules and the window side.
target_sources(norvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_history_rules.cpp)
target_sources(core_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_history_rules_test.cpp)
