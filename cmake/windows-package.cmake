# What a Windows user downloads: the zip and the installer, built from one staged folder that holds
# the stripped programs, README.txt (and README.<code>.txt in each language that has one) and
# LICENSE.txt for people, and in notices/ the licence notices
# that the libraries linked into the programs ask for (libxml2; the MinGW-w64 runtime and winpthreads;
# libstdc++ and libgcc under the GCC Runtime Library Exception). Every text file has CRLF line ends.
# Both are part of the build (and so of the tests that install them).

set(TARNWICK_WINDOWS_NOTICES
    "${TARNWICK_WINDOWS_DEPS}/../libxml2-source/Copyright=libxml2.txt"
    "/usr/share/doc/mingw-w64-common/copyright=mingw-w64-runtime-and-winpthreads.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime-libstdc++-libgcc.txt")

find_program(TARNWICK_STRIP NAMES ${TARNWICK_MINGW_TRIPLET}-strip REQUIRED)
find_program(TARNWICK_MAKENSIS NAMES makensis)

# ---- Code signing -------------------------------------------------------------------------------
# A build here has no code-signing certificate, so nothing is signed. Where one is, this command signs
# a file in place; the file's path is appended to it. It runs on both programs before they are packed
# and on the installer once it is built, for instance a script around
#   osslsigncode sign -pkcs12 CERT.pfx -pass ... -t http://timestamp... -in FILE -out FILE.signed
set(TARNWICK_SIGN_COMMAND "" CACHE STRING "Signs a Windows program in place (its path is appended); empty: unsigned")
function(tarnwick_sign_commands out file)
    set(commands)
    if(TARNWICK_SIGN_COMMAND)
        separate_arguments(sign UNIX_COMMAND "${TARNWICK_SIGN_COMMAND}")
        set(commands COMMAND ${sign} "${file}")
    endif()
    set(${out} ${commands} PARENT_SCOPE)
endfunction()
# --------------------------------------------------------------------------------------------------

set(package_name "Tarnwick-${PROJECT_VERSION}")
set(stage "${CMAKE_BINARY_DIR}/stage/${package_name}-windows-x86_64")
set(crlf_script "${PROJECT_SOURCE_DIR}/cmake/crlf.cmake")

# The installer's languages: NSIS's name of each shipped language (a new language adds its line), and
# the read-me in it, where packaging/README.<code>.txt.in is one, else the English one.
set(TARNWICK_NSIS_NAME_en English)
set(TARNWICK_NSIS_NAME_de German)
set(TARNWICK_NSIS_NAME_fr French)
set(readmes README.txt)
set(readme_templates "${PROJECT_SOURCE_DIR}/packaging/README.txt.in")
set(readme_stage_commands)
set(installer_languages)
foreach(language en ${TARNWICK_LANGUAGES})
    if(NOT DEFINED TARNWICK_NSIS_NAME_${language})
        message(WARNING "The installer has no NSIS language for ${language}: set TARNWICK_NSIS_NAME_${language}")
        continue()
    endif()
    set(readme README.txt)
    set(template "${PROJECT_SOURCE_DIR}/packaging/README.txt.in")
    if(EXISTS "${PROJECT_SOURCE_DIR}/packaging/README.${language}.txt.in")
        set(readme README.${language}.txt)
        set(template "${PROJECT_SOURCE_DIR}/packaging/README.${language}.txt.in")
        list(APPEND readmes ${readme})
        list(APPEND readme_templates "${template}")
    endif()
    configure_file(${template} "${CMAKE_BINARY_DIR}/stage/${readme}" @ONLY)
    list(APPEND installer_languages "${language}:${TARNWICK_NSIS_NAME_${language}}:${readme}")
endforeach()
list(REMOVE_DUPLICATES readmes)
foreach(readme IN LISTS readmes)
    list(APPEND readme_stage_commands
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_BINARY_DIR}/stage/${readme} -DOUTPUT=${stage}/${readme} -P ${crlf_script})
endforeach()
set(staged_readmes ${readmes})
list(TRANSFORM staged_readmes PREPEND "${CMAKE_BINARY_DIR}/stage/")

set(stage_commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${stage}/notices"
    COMMAND ${TARNWICK_STRIP} -o "${stage}/Tarnwick.exe" $<TARGET_FILE:Tarnwick>
    COMMAND ${TARNWICK_STRIP} -o "${stage}/tarnwick-convert.exe" $<TARGET_FILE:tarnwick-convert>
    ${readme_stage_commands}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${stage}/LICENSE.txt -P ${crlf_script})
set(notice_files)
foreach(notice IN LISTS TARNWICK_WINDOWS_NOTICES)
    string(REPLACE "=" ";" notice "${notice}")
    list(GET notice 0 notice_source)
    list(GET notice 1 notice_name)
    list(APPEND notice_files "${notice_source}")
    list(APPEND stage_commands COMMAND ${CMAKE_COMMAND} -DINPUT=${notice_source} -DOUTPUT=${stage}/notices/${notice_name} -P ${crlf_script})
endforeach()
tarnwick_sign_commands(sign_window "${stage}/Tarnwick.exe")
tarnwick_sign_commands(sign_converter "${stage}/tarnwick-convert.exe")
add_custom_command(
    OUTPUT "${stage}/Tarnwick.exe" "${stage}/tarnwick-convert.exe" "${stage}/README.txt" "${stage}/LICENSE.txt"
    ${stage_commands} ${sign_window} ${sign_converter}
    DEPENDS Tarnwick tarnwick-convert ${readme_templates} ${staged_readmes}
        "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/cmake/crlf.cmake" ${notice_files}
    COMMENT "Staging the stripped programs, the read-me and the notices"
    VERBATIM)
add_custom_target(windows-stage DEPENDS "${stage}/Tarnwick.exe")

set(zip_file "${CMAKE_BINARY_DIR}/${package_name}-windows-x86_64.zip")
add_custom_command(
    OUTPUT "${zip_file}"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${zip_file}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_BINARY_DIR}/stage"
        ${CMAKE_COMMAND} -E tar cf "${zip_file}" --format=zip "${package_name}-windows-x86_64"
    DEPENDS "${stage}/Tarnwick.exe"
    COMMENT "Packing ${package_name}-windows-x86_64.zip"
    VERBATIM)
add_custom_target(windows-zip ALL DEPENDS "${zip_file}")

# The installer (NSIS): per user, no administrator rights. TARNWICK_INSTALLER_VERSION builds the same
# installer under another version number, as the upgrade test needs an older one.
set(TARNWICK_INSTALLER_NSI "${PROJECT_SOURCE_DIR}/packaging/tarnwick.nsi")

# The installer's own texts in each of its languages, from the programs' catalogues, by a generator
# built with the build machine's compiler over the core's translation code and its compiled-in
# catalogues.
set(lang_strings_tool "${CMAKE_BINARY_DIR}/packaging/tarnwick_nsis_lang_strings")
set(lang_strings_sources
    "${PROJECT_SOURCE_DIR}/packaging/nsis_lang_strings.cpp"
    "${PROJECT_SOURCE_DIR}/conversion/translation.cpp"
    "${PROJECT_SOURCE_DIR}/conversion/text.cpp"
    "${PROJECT_SOURCE_DIR}/conversion/ui_language_posix.cpp"
    "${CMAKE_BINARY_DIR}/conversion/embedded_catalogues.cpp")
find_program(TARNWICK_HOST_CXX NAMES c++ g++ REQUIRED)
add_custom_command(
    OUTPUT "${lang_strings_tool}"
    COMMAND ${TARNWICK_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}
        -o "${lang_strings_tool}" ${lang_strings_sources}
    DEPENDS ${lang_strings_sources} "${PROJECT_SOURCE_DIR}/win32/installer_texts.h" tarnwick_conversion
    COMMENT "Building the installer's language generator for the build machine"
    VERBATIM)
set(TARNWICK_INSTALLER_LANGUAGES "${CMAKE_BINARY_DIR}/packaging/installer_languages.nsh")
add_custom_command(
    OUTPUT "${TARNWICK_INSTALLER_LANGUAGES}"
    COMMAND "${lang_strings_tool}" "${TARNWICK_INSTALLER_LANGUAGES}" ${installer_languages}
    DEPENDS "${lang_strings_tool}"
    COMMENT "Making the installer's texts in ${installer_languages}"
    VERBATIM)
function(tarnwick_add_installer target output version display_version)
    tarnwick_sign_commands(sign "${output}")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${TARNWICK_MAKENSIS} -V2 -WX -NOCD "-DVERSION=${version}" "-DDISPLAY_VERSION=${display_version}"
            "-DSTAGE=${stage}" "-DICON=${CMAKE_BINARY_DIR}/packaging/Tarnwick.ico" "-DOUTFILE=${output}"
            "-DLANGUAGES=${TARNWICK_INSTALLER_LANGUAGES}" "${TARNWICK_INSTALLER_NSI}"
        ${sign}
        DEPENDS "${stage}/Tarnwick.exe" "${TARNWICK_INSTALLER_NSI}" "${CMAKE_BINARY_DIR}/packaging/Tarnwick.ico"
            "${TARNWICK_INSTALLER_LANGUAGES}"
        COMMENT "Building ${output}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS "${output}")
    add_dependencies(${target} tarnwick_windows_icon)
endfunction()
if(TARNWICK_MAKENSIS)
    set(TARNWICK_INSTALLER "${CMAKE_BINARY_DIR}/${package_name}-setup.exe")
    tarnwick_add_installer(windows-installer "${TARNWICK_INSTALLER}" ${PROJECT_VERSION} ${TARNWICK_DISPLAY_VERSION})
    # One revision lower: the older build that the upgrade test installs first.
    math(EXPR older_tweak "${PROJECT_VERSION_TWEAK} - 1")
    tarnwick_zero_padded(older_revision ${older_tweak} 4)
    set(TARNWICK_OLDER_INSTALLER "${CMAKE_BINARY_DIR}/installer-test/Tarnwick-older-setup.exe")
    tarnwick_add_installer(windows-older-installer "${TARNWICK_OLDER_INSTALLER}"
        "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${older_tweak}"
        "${PROJECT_VERSION_MAJOR}.${minor}.${older_revision}")
endif()
