# The Debian package: `cpack -G DEB` in the build folder (or the `package` target) packs what
# `cmake --install` puts in place, under /usr, into velmira-mixer_<version>_<arch>.deb, with
# the dependencies dpkg-shlibdeps finds for the shared libraries the programs link.
set(VELMIRA_PACKAGE velmira-mixer)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELMIRA_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Velmira Mixer developers")
set(CPACK_PACKAGE_CONTACT
    "Velmira Mixer maintainers <maintainers@users.noreply.c-seed-840f0251.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VELMIRA_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mix a playlist of music with a binaural beat tone")
# The long description as dpkg shows it: lines of at most 80 characters, "." between
# paragraphs.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Velmira Mixer turns a playlist of music files into one long sound file with\n"
       "a binaural beat tone mixed under the music. The left ear hears a carrier\n"
       "sine, the right ear the carrier plus a beat frequency that follows a curve\n"
       "drawn over the whole mix, by hand or from a preset. The tone follows the\n"
       "music's loudness and the entries cross-fade into each other.\n"
       ".\n"
       "It reads WAV, FLAC, MP3, AAC/M4A, Ogg Vorbis, Opus, AIFF, WavPack and whatever\n"
       "else FFmpeg decodes, and writes WAV (RF64 past 4 GiB), FLAC, MP3, Ogg Vorbis,\n"
       "Opus or M4A (AAC), the format chosen by the output file's name. The package\n"
       "holds the window program (velmira), the command-line renderer\n"
       "(velmira-render), the beat check of any sound file (velmira-check) and the\n"
       "user's guide.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/FolderPermissions.cmake)

# The changelog (gzipped without a time stamp) and the copyright file that every Debian
# package carries.
set(package_folder ${CMAKE_BINARY_DIR}/package)
execute_process(COMMAND date -R -u -d ${VELMIRA_RELEASE_DATE}
                OUTPUT_VARIABLE VELMIRA_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${package_folder}/changelog @ONLY)
add_custom_command(
  OUTPUT ${package_folder}/changelog.gz
  COMMAND gzip -9 -n -f -k changelog
  DEPENDS ${package_folder}/changelog
  WORKING_DIRECTORY ${package_folder}
  VERBATIM)
add_custom_target(velmira_changelog ALL DEPENDS ${package_folder}/changelog.gz)
install(FILES ${package_folder}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELMIRA_PACKAGE})

include(CPack)
