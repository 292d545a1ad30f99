# The web page's data (cmake -DGAME=... -DSONGS=... -DPACK=... -P WebPack.cmake), a folder tree
# packed as the page's file system from its root: the desktop
# build's game folder as it is installed, less the program and the player's own files, and the
# songs rendered to Ogg Vorbis beside their MIDI files (SONG.mid plays SONG.ogg in the page;
# without one that song is silent).
file(REMOVE_RECURSE ${PACK})
set(ROOT ${PACK})
set(PACK ${ROOT}/usr/share/orvanto)
file(MAKE_DIRECTORY ${PACK})
if(NOT EXISTS ${GAME}/world1.wld)
  message(FATAL_ERROR "no game data in ${GAME}: build the desktop data first (make web does)")
endif()
file(GLOB entries RELATIVE ${GAME} ${GAME}/*)
foreach(e ${entries})
  if(e MATCHES "^orvanto$|\\.new$|^orvanto.*\\.ini$|^orvanto\\.(sav|hig)$|^tempfile\\.tmp$|\\.tmp-")
    continue()
  endif()
  file(COPY ${GAME}/${e} DESTINATION ${PACK})
endforeach()
file(GLOB songs ${SONGS}/*.ogg)
foreach(s ${songs})
  file(COPY ${s} DESTINATION ${PACK})
endforeach()
# Replays to play in the page (?timedemo=/usr/share/orvanto/replays/NAME.rep, ?replay=...).
file(GLOB replays ${REPLAYS}/*.rep)
if(replays)
  file(COPY ${replays} DESTINATION ${PACK}/replays)
endif()
# The faces the game looks for (fonts-lato, fonts-liberation2), where it looks for them.
foreach(font lato/Lato-Black.ttf liberation2/LiberationSans-Regular.ttf liberation2/LiberationSans-Bold.ttf)
  get_filename_component(folder ${font} DIRECTORY)
  if(NOT EXISTS /usr/share/fonts/truetype/${font})
    message(FATAL_ERROR "/usr/share/fonts/truetype/${font} is missing: install fonts-lato and fonts-liberation2")
  endif()
  file(COPY /usr/share/fonts/truetype/${font} DESTINATION ${ROOT}/usr/share/fonts/truetype/${folder})
endforeach()
list(LENGTH songs n)
message(STATUS "web data: ${PACK} with ${n} songs as Ogg Vorbis")
