# The bison-built peer parser of the refine language, compiled into test_search only.
find_package(BISON 3.0 REQUIRED)
bison_target(RefinePeer ${CMAKE_CURRENT_LIST_DIR}/RefinePeer.y ${CMAKE_CURRENT_BINARY_DIR}/RefinePeer.tab.cpp
             COMPILE_FLAGS "-Wno-precedence")
target_sources(test_search PRIVATE ${BISON_RefinePeer_OUTPUTS})
target_include_directories(test_search PRIVATE ${CMAKE_CURRENT_LIST_DIR})
