# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are
# computed from the programs by dpkg-shlibdeps (from dpkg-dev).
set(BYPASSCALC_MAINTAINER "BypassCalc developers <bypasscalc@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bypasscalc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BYPASSCALC_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bypass capacitor impedance calculator for PCB designers")
set(CPACK_PACKAGE_DESCRIPTION
    "Computes how the impedance of a bank of bypass (decoupling) capacitors, all\n"
    "connected in parallel, varies with frequency from 100 kHz to 10 GHz. The\n"
    "bank is generated from three numbers or read from a list file of the real\n"
    "parts with their capacitance, series inductance (ESL) and series resistance\n"
    "(ESR). Every impedance minimum and maximum goes into a plain-text report,\n"
    "and the curve is drawn on a log-log graph on which runs can be overlaid and\n"
    "compared with a target impedance, and which can be printed.\n"
    "\n"
    "bypasscalc-batch performs the same runs from the shell.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BYPASSCALC_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Faces with the metrics the graph is laid out for, and the desktop's opener
# that shows the help page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")

include(CPack)
