# Writes the changelog IN to OUT with each entry's trailer signed by
# MAINTAINER ("Name <address>"), who publishes the package; the committed
# changelog leaves the signature to the publisher.
#   cmake -DIN=... -DOUT=... -DMAINTAINER=... -P sign_changelog.cmake
cmake_policy(VERSION 3.25)
file(READ "${IN}" text)
if(NOT MAINTAINER)
  set(MAINTAINER "The Zelvona Quindo Simulator developers (no address given)")
endif()
string(REPLACE "@MAINTAINER@" "${MAINTAINER}" text "${text}")
file(WRITE "${OUT}" "${text}")
