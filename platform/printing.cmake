# Printing adapters: the printer dialog, and the print system's default
# printer, which on Linux is set through CUPS.
find_package(Cups REQUIRED)

list(APPEND PLATFORM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/default_printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_dialog.cpp
)
list(APPEND PLATFORM_LIBRARIES Qt6::PrintSupport Cups::Cups)
