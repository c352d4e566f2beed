# Checks of the file readers that run the program itself.
#
# Real files of every format the batch road opens (structures, grids and
# native files), damaged in general ways (emptied, cut, garbage, numbers
# that overflow or are nan) and, for counted formats, at their counts and
# records, must all be refused by "NORIX-gui -nogui -i bad -o out.cif"
# with out.cif left as it was.
if(NOT TEST damaged_files)
  add_test(NAME damaged_files
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/checks/damaged_files.py
                   $<TARGET_FILE:norix_gui> --jobs 3)
  set_tests_properties(damaged_files PROPERTIES TIMEOUT 600)
endif()
