# The portable zip of the Windows program:
# <build>/Dravenquill-<version>-windows-x64.zip holding one folder Dravenquill/
# with the program (stripped), a read-me for Windows users in Japanese and
# English, and the licence. No installer: the program keeps its settings
# beside itself, so the folder is the installation. Included once, from
# forms/win32/CMakeLists.txt, after the target dravenquill.

set(DQ_ZIP_NAME Dravenquill-${PROJECT_VERSION}-windows-x64)
# Cached, so the tests' folders, which check the zip, see it too.
set(DQ_ZIP_FILE ${PROJECT_BINARY_DIR}/${DQ_ZIP_NAME}.zip CACHE INTERNAL "The portable zip")
set(DQ_ZIP_STAGE ${PROJECT_BINARY_DIR}/zip)
set(DQ_ZIP_FOLDER Dravenquill)

# Texts for Notepad: CR LF line ends, and the read-me keeps its UTF-8
# byte-order mark so older Notepads do not take it for the ANSI code page.
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in
               ${DQ_ZIP_STAGE}/text/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${DQ_ZIP_STAGE}/text/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)

set(dq_zip_files ${DQ_ZIP_FOLDER}/Dravenquill.exe ${DQ_ZIP_FOLDER}/README.txt
                 ${DQ_ZIP_FOLDER}/LICENSE.txt)
add_custom_command(
  OUTPUT ${DQ_ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${DQ_ZIP_STAGE}/${DQ_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DQ_ZIP_STAGE}/${DQ_ZIP_FOLDER}
  # strip writes a PE file's time stamp anew, from SOURCE_DATE_EPOCH when set.
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DQ_SOURCE_DATE_EPOCH}
          ${CMAKE_STRIP} -o ${DQ_ZIP_STAGE}/${DQ_ZIP_FOLDER}/Dravenquill.exe
          $<TARGET_FILE:dravenquill>
  COMMAND ${CMAKE_COMMAND} -E copy ${DQ_ZIP_STAGE}/text/README.txt ${DQ_ZIP_STAGE}/text/LICENSE.txt
          ${DQ_ZIP_STAGE}/${DQ_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${DQ_ZIP_FILE}
  # The files' times in the zip are the build's date (cmake/BuildFlags.cmake).
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DQ_SOURCE_DATE_EPOCH}
          ${CMAKE_COMMAND} -E tar cf ${DQ_ZIP_FILE} --format=zip ${dq_zip_files}
  WORKING_DIRECTORY ${DQ_ZIP_STAGE}
  DEPENDS dravenquill ${DQ_ZIP_STAGE}/text/README.txt ${DQ_ZIP_STAGE}/text/LICENSE.txt
  COMMENT "Packing ${DQ_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${DQ_ZIP_FILE})
