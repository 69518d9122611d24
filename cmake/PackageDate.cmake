# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the package's dates are the
# build's date, unless the user set SOURCE_DATE_EPOCH for this run.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DQ_SOURCE_DATE_EPOCH})
endif()
