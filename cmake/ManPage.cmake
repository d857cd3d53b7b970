# Run by the build: cmake -DSOURCE=page.1.scd -DSHARED=knowledge-base.scd -DSCDOC=scdoc -DOUTPUT=page.1.gz -P ManPage.cmake
# The shared sections (the knowledge base's search order, its files, the environment) take the
# place of the line %%KNOWLEDGE-BASE%%, so both pages say the same from one text.
file(READ ${SOURCE} page)
file(READ ${SHARED} shared)
string(REGEX REPLACE "\n+$" "" shared "${shared}")
string(REPLACE "%%KNOWLEDGE-BASE%%" "${shared}" page "${page}")
get_filename_component(name ${OUTPUT} NAME_WLE)
set(work ${OUTPUT}.scd)
file(WRITE ${work} "${page}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${work} OUTPUT_FILE ${OUTPUT}.roff RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scdoc could not read ${SOURCE}")
endif()
# gzip -9n: the maximum compression and no name or time stamp, as Debian's packages have them.
execute_process(COMMAND gzip -9nc ${OUTPUT}.roff OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}.roff")
endif()
