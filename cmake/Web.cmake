# The web build, configured with emcmake (make web): the same libraries and the same game code
# as the desktop, on SDL2, SDL2_image (with libjpeg-turbo), SDL2_mixer, SDL2_ttf (with HarfBuzz),
# freetype and giflib built from Debian's source packages by scripts/web-deps.sh into
# ORVANTO_WEB_DEPS. The data maker is
# native: the page's data package is packed from the desktop build's game folder.
#   ORVANTO_WEB_DEPS   the libraries' prefix (build-web/deps/prefix)
#   ORVANTO_WEB_GAME   the desktop build's game folder (build/game)
#   ORVANTO_WEB_SONGS  the songs rendered to Ogg Vorbis (build/web-songs); a missing one is silent
#   ORVANTO_WEB_LOOP   asyncify (the loop sleeps through Asyncify: the game) or plain (no
#                      Asyncify: only a run that never waits works, the timedemo; it measures
#                      what Asyncify costs, see platform/README.md)
#   ORVANTO_WEB_REPLAYS  replays packed into the page's data (/usr/share/orvanto/replays)
set(ORVANTO_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "the web libraries' prefix")
set(ORVANTO_WEB_GAME "${CMAKE_SOURCE_DIR}/build/game" CACHE PATH "the desktop build's game folder")
set(ORVANTO_WEB_SONGS "${CMAKE_SOURCE_DIR}/build/web-songs" CACHE PATH "the songs as Ogg Vorbis")
set(ORVANTO_WEB_LOOP "asyncify" CACHE STRING "asyncify or plain")
set(ORVANTO_WEB_REPLAYS "${CMAKE_SOURCE_DIR}/build/replays" CACHE PATH "replays for the page's data")
set(ORVANTO_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "the static folder served to the browser")

# EM_ASM blocks name their arguments $0, $1...
add_compile_options(-Wno-dollar-in-identifier-extension)
set(deps ${ORVANTO_WEB_DEPS})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${deps}/include/SDL2 ${deps}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${deps}/lib/libSDL2_ttf.a ${deps}/lib/libharfbuzz.a ${deps}/lib/libfreetype.a
  ${deps}/lib/libSDL2_image.a ${deps}/lib/libjpeg.a ${deps}/lib/libSDL2_mixer.a ${deps}/lib/libSDL2.a)
set(GIF_LIB ${deps}/lib/libgif.a)
set(SDL2_MIXER_INCLUDE_DIRS ${deps}/include/SDL2)
set(ORVANTO_TESTS OFF)
set(ORVANTO_DATA OFF)

# Only what the game links is built: the drivers and tools of these folders are the desktop's.
foreach(dir platform worlds shell audio game story frontend pilot frontend/attract editor)
  string(REPLACE "frontend/attract" "attract" lib ${dir})
  add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/lib/${lib} EXCLUDE_FROM_ALL)
endforeach()

file(MAKE_DIRECTORY ${ORVANTO_WEB_OUT})
add_executable(orvanto main.cpp)
target_link_libraries(orvanto PRIVATE orvanto_editor orvanto_lifecycle orvanto_shell orvanto_game orvanto_frontend
  orvanto_attract orvanto_story orvanto_audio orvanto_platform)
target_compile_definitions(orvanto PRIVATE ORVANTO_VERSION="${PROJECT_VERSION}")
set_target_properties(orvanto PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANTO_WEB_OUT} SUFFIX ".js")

# The data package: the game folder as installed (/usr/share/orvanto, the program in /usr/games),
# less the desktop's own files, with the songs as Ogg Vorbis beside their MIDI files, and the
# fonts from Debian's packages at their Debian paths.
set(pack ${CMAKE_BINARY_DIR}/pack)
# Packed on every build: the desktop build's data may have changed.
add_custom_target(orvanto_web_data ALL
  COMMAND ${CMAKE_COMMAND} -DGAME=${ORVANTO_WEB_GAME} -DSONGS=${ORVANTO_WEB_SONGS} -DPACK=${pack}
          -DREPLAYS=${ORVANTO_WEB_REPLAYS} -P ${CMAKE_SOURCE_DIR}/cmake/WebPack.cmake
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${ORVANTO_WEB_OUT}/orvanto.data
          --preload ${pack}@/ --js-output=${ORVANTO_WEB_OUT}/orvanto.data.js --no-node
  COMMENT "Packing the game's data for the page"
  VERBATIM)

# The page and its script.
foreach(f index.html orvanto-page.js orvanto-timedemo.js)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/${f} ${ORVANTO_WEB_OUT}/${f} COPYONLY)
endforeach()

file(WRITE ${CMAKE_BINARY_DIR}/library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(web_link
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMODULARIZE=0 -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall']"
  "-sEXPORTED_FUNCTIONS=['_main']"
  # SDL's audio and its callbacks use these from Emscripten's library (named in a file: the
  # build tools would take their $ for a variable).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json
  --pre-js ${CMAKE_SOURCE_DIR}/platform/web/pre.js)
if(ORVANTO_WEB_LOOP STREQUAL "asyncify")
  list(APPEND web_link -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
endif()
target_link_options(orvanto PRIVATE ${web_link})
set_property(TARGET orvanto APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/pre.js)
add_dependencies(orvanto orvanto_web_data)
