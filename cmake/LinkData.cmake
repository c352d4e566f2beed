# Links every entry of SRC into DST (files and folders alike).
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
file(MAKE_DIRECTORY ${DST})
foreach(e ${entries})
  if(NOT EXISTS ${DST}/${e} OR IS_SYMLINK ${DST}/${e})
    file(CREATE_LINK ${SRC}/${e} ${DST}/${e} SYMBOLIC)
  endif()
endforeach()
