# cmake -DGENERATOR=... -DTALVOREN=... -DWORK=dir -P check_generator.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(generate seed name)
  execute_process(COMMAND ${GENERATOR} --med-records=700 --seed=${seed} --key-script=${WORK}/${name}.keys
    OUTPUT_FILE ${WORK}/${name}.dat ERROR_VARIABLE summary RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "generate_data failed (${status}): ${summary}")
  endif()
  set(${name}_summary "${summary}" PARENT_SCOPE)
endfunction()

generate(7 first)
generate(7 again)
generate(8 other)

file(SHA256 ${WORK}/first.dat first_hash)
file(SHA256 ${WORK}/again.dat again_hash)
file(SHA256 ${WORK}/other.dat other_hash)
if(NOT first_hash STREQUAL again_hash)
  message(FATAL_ERROR "the same seed gave different files")
endif()
if(first_hash STREQUAL other_hash)
  message(FATAL_ERROR "seeds 7 and 8 gave the same file")
endif()

# file(READ) drops carriage returns from text, so the line ends are counted
# on the bytes in hexadecimal, one pair a byte.
file(READ ${WORK}/first.dat bytes HEX)
string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
string(REGEX MATCHALL "0a " line_feeds "${bytes}")
string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
list(LENGTH line_feeds line_feed_count)
list(LENGTH line_ends line_end_count)
if(NOT line_feed_count EQUAL line_end_count OR line_end_count LESS 1000)
  message(FATAL_ERROR "${line_feed_count} line feeds, ${line_end_count} of them after a CR")
endif()

file(READ ${WORK}/first.dat content)
string(REGEX MATCHALL "\nMED," med_lines "${content}")
list(LENGTH med_lines med_count)
if(NOT med_count EQUAL 700)
  message(FATAL_ERROR "700 MED records asked for, ${med_count} written")
endif()
string(REGEX MATCH "collections=([0-9]+)" ignored "${first_summary}")
set(collections ${CMAKE_MATCH_1})
string(REGEX MATCHALL "\nCOL," col_lines "${content}")
list(LENGTH col_lines col_count)
if(NOT col_count EQUAL collections OR collections LESS 8)
  message(FATAL_ERROR "summary says ${collections} collections, the file has ${col_count}")
endif()
string(REGEX MATCH "\n-[0-9]+,[0-9]+,[0-9]+\n" spread_site "${content}")
if(NOT spread_site)
  message(FATAL_ERROR "no SIT record runs over several lines")
endif()

# Every collection pressed through with P, then F: the whole file is read
# without a stop, and with an empty results store the data file stays as it was.
execute_process(COMMAND ${TALVOREN} --keys=first.keys first.dat
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "talvoren ended with ${status} on the generated file: ${errors}")
endif()
file(SHA256 ${WORK}/first.dat after_hash)
if(NOT after_hash STREQUAL first_hash)
  message(FATAL_ERROR "a run without saved results changed the data file")
endif()
file(REMOVE_RECURSE ${WORK})
