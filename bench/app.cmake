# The window benchmark: spins per second of a run in the real window and how
# long Stop takes to end it, against the engine without a window.
if(ZQ_BUILD_APP AND TARGET zq_app)
  add_executable(app_bench ${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp)
  target_link_libraries(app_bench PRIVATE zq_app)
endif()
