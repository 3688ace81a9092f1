# Adapters the main window uses: the shared file dialog, the desktop's viewer
# for the help page, the beep, and the input a long job holds back.
list(APPEND PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/beep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/long_job_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_fit.cpp
)
list(APPEND PLATFORM_LIBRARIES Qt6::Widgets)
