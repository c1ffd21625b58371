# ERFA (Debian: liberfa-dev), the IAU's SOFA routines: its header and its
# library as ERFA::ERFA, the static archive where there is one, so that a
# program linked statically can take it (ERFA_ARCHIVE says whether there is).
find_path(ERFA_INCLUDE_DIR erfa.h)
find_library(ERFA_LIBRARY NAMES erfa)
find_library(ERFA_ARCHIVE NAMES liberfa.a)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ERFA REQUIRED_VARS ERFA_LIBRARY ERFA_INCLUDE_DIR)
if(ERFA_FOUND AND NOT TARGET ERFA::ERFA)
  add_library(ERFA::ERFA INTERFACE IMPORTED)
  target_include_directories(ERFA::ERFA INTERFACE ${ERFA_INCLUDE_DIR})
  if(ERFA_ARCHIVE)
    target_link_libraries(ERFA::ERFA INTERFACE ${ERFA_ARCHIVE} m)
  else()
    target_link_libraries(ERFA::ERFA INTERFACE ${ERFA_LIBRARY})
  endif()
endif()
