# Installs one component of the build into an empty folder.
# cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -DCOMPONENT=<name> -P install_component.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component "${COMPONENT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing ${COMPONENT} into ${PREFIX} failed: ${result}")
endif()
