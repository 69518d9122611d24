# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has installed the program into
# its staging folder: adds the package's own copyright file, changelog and
# lintian overrides, and takes the compiler's .comment section off the
# stripped program, as Debian's dh_strip does.
# file(COPY), unlike file(INSTALL), takes no DESTDIR, which cpack sets.
set(dq_prefix ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
foreach(dq_files IN ITEMS "${CPACK_DQ_DOC_FILES}|${CPACK_DQ_DOC_DIR}"
                          "${CPACK_DQ_LINTIAN_FILE}|${CPACK_DQ_LINTIAN_DIR}")
  string(REPLACE "|" ";" dq_files "${dq_files}")
  list(POP_BACK dq_files dq_folder)
  file(COPY ${dq_files} DESTINATION ${dq_prefix}/${dq_folder}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                             WORLD_READ WORLD_EXECUTE)
endforeach()
execute_process(COMMAND ${CPACK_DQ_OBJCOPY} --remove-section=.comment
                        ${dq_prefix}/${CPACK_DQ_PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
