# cmake -DBAKED=FILE -DCOMMITTED=FILE -DBUILD_DIR=FOLDER -P CheckBakedLevel.cmake
# Fails unless the baked sample level kept in data/ is the build's bake.
if(NOT EXISTS "${BAKED}")
  message(FATAL_ERROR "${BAKED} was not baked: build the target baked_levels")
endif()
if(NOT EXISTS "${COMMITTED}")
  message(FATAL_ERROR "${COMMITTED} is missing: `cmake --build ${BUILD_DIR} --target update_baked_levels` adds it")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${BAKED}" "${COMMITTED}" RESULT_VARIABLE _differ)
if(_differ)
  message(FATAL_ERROR "${COMMITTED} is not the bake of its XML level: "
                      "`cmake --build ${BUILD_DIR} --target update_baked_levels` bakes it again")
endif()
message(STATUS "${COMMITTED} is current")
