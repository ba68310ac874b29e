# Real use of the installed and built programs: install into a temporary
# prefix, a whole season in tmux, terminal compatibility runs.
find_program(TARVEX_TMUX tmux)
if(TARGET VANTRO)
  add_test(NAME e2e.install_into_temp_prefix
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(e2e.install_into_temp_prefix PROPERTIES TIMEOUT 120)
endif()

# The screenshot tool's PNG writer and renderer.
if(TARGET tarvex_screenshot)
  add_executable(screenshot_tests screenshot_png_test.cpp)
  target_link_libraries(screenshot_tests PRIVATE tarvex_screenshot GTest::gtest GTest::gtest_main)
  gtest_discover_tests(screenshot_tests)
endif()
