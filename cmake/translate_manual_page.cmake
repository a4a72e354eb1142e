# Makes one translated manual page: po4a puts the catalogue's paragraphs into the English page, and
# the page's @VARIABLES@ are filled as configure_file fills the English one.
#   cmake -DPO4A_TRANSLATE=... -DPAGE=page.1.in -DCATALOGUE=de.po -DOUTPUT=page.1
#         -DTARNWICK_RELEASE_DATE=... -DTARNWICK_DISPLAY_VERSION=... -P translate_manual_page.cmake
# Every paragraph is kept, also one without a translation yet (it stays English): the catalogues'
# test says which ones lack one.
execute_process(
    COMMAND ${PO4A_TRANSLATE} --format man --master ${PAGE} --master-charset UTF-8 --po ${CATALOGUE}
            --localized ${OUTPUT}.in --localized-charset UTF-8 --keep 0
    RESULT_VARIABLE status
    OUTPUT_VARIABLE errors
    ERROR_VARIABLE errors)
# po4a-translate says that it is deprecated in favour of po4a(1), which also rewrites the catalogues:
# only a failure is worth showing.
if(NOT status EQUAL 0)
    message(FATAL_ERROR "po4a-translate failed for ${PAGE} with ${CATALOGUE}: ${errors}")
endif()
configure_file(${OUTPUT}.in ${OUTPUT} @ONLY)
file(REMOVE ${OUTPUT}.in)
