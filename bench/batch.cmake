# Spins per second of the batch simulator (settings 1/1, until the fall).
add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/batch_bench.cpp)
target_link_libraries(batch_bench PRIVATE zq_batch benchmark::benchmark)
