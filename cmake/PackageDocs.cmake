# Documents made at configure time from the files that hold their content, so that nothing is
# kept twice:
#   NEWS.md              -> the AppStream <releases> (GEMINO_RELEASES_XML, GEMINO_RELEASE_DATE),
#                           data/changelog.gz (Debian format) and data/debian/changelog (the
#                           same with the Debian revision on each version)
#   resources/CREDITS.md -> data/copyright and data/debian/copyright (machine-readable, DEP-5),
#                           with LICENSE and the licence texts under resources/licenses/
#   data/geminogame.6.in -> data/geminogame.6.gz
# Included from Install.cmake, which installs the results.

string(ASCII 31 _gemino_semicolon)   # stands in for ';' while a text is split into lines

# Lines of a text file as a list; a ';' in a line comes back from _gemino_line().
function(_gemino_read_lines file out)
    file(READ "${file}" text)
    string(REPLACE ";" "${_gemino_semicolon}" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

macro(_gemino_line var)
    string(REPLACE "${_gemino_semicolon}" ";" ${var} "${${var}}")
endmacro()

function(_gemino_gzip in out)
    execute_process(COMMAND gzip -9nc INPUT_FILE "${in}" OUTPUT_FILE "${out}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${in} failed")
    endif()
endfunction()

function(_gemino_xml_escape var)
    string(REPLACE "&" "&amp;" t "${${var}}")
    string(REPLACE "<" "&lt;" t "${t}")
    string(REPLACE ">" "&gt;" t "${t}")
    set(${var} "${t}" PARENT_SCOPE)
endfunction()

# --- Release notes: AppStream releases and the Debian changelog ---------------------------
# gemino_release_documents(<contact>): sets GEMINO_RELEASE_DATE and GEMINO_RELEASES_XML and
# writes data/changelog.gz.
function(gemino_release_documents contact)
    set(news "${PROJECT_SOURCE_DIR}/NEWS.md")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${news}")
    _gemino_read_lines("${news}" lines)
    set(xml "")
    set(changelog "")
    set(version "")
    set(newest "")
    set(later_seconds "")
    # Each release ends when the next begins, and the last one at the end of the file.
    list(APPEND lines "## END")
    foreach(line IN LISTS lines)
        _gemino_line(line)
        if(line MATCHES "^## ")
            if(version)
                if(open_item)
                    string(APPEND xml "</li>\n")
                endif()
                string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
                execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                                        date -u "+%s %a, %d %b %Y %H:%M:%S +0000" -d "${date} ${time}:00"
                                OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                                RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(FATAL_ERROR "NEWS.md: release ${version} has an invalid date ${date} ${time}")
                endif()
                string(REGEX REPLACE " .*$" "" seconds "${stamp}")
                string(REGEX REPLACE "^[0-9]+ " "" stamp "${stamp}")
                # Each Debian changelog entry must be newer than the one below it (its time is
                # the build's SOURCE_DATE_EPOCH): two releases of one day need their times.
                if(later_seconds AND NOT later_seconds GREATER seconds)
                    message(FATAL_ERROR "NEWS.md: release ${later_version} is not later than "
                                        "${version}: give the later one its time of day, '(<YYYY-MM-DD> <HH:MM> UTC)'")
                endif()
                set(later_seconds "${seconds}")
                set(later_version "${version}")
                string(APPEND changelog "\n -- ${contact}  ${stamp}\n\n")
                set(version "")
            endif()
            if(line STREQUAL "## END")
                break()
            endif()
            if(NOT line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])( ([0-2][0-9]:[0-5][0-9]) UTC)?\\)$")
                message(FATAL_ERROR "NEWS.md: '${line}' is not a heading "
                                    "'## <version> (<YYYY-MM-DD>)' or '## <version> (<YYYY-MM-DD> <HH:MM> UTC)'")
            endif()
            set(version "${CMAKE_MATCH_1}")
            set(date "${CMAKE_MATCH_2}")
            set(time "${CMAKE_MATCH_4}")
            if(NOT time)
                set(time "00:00")
            endif()
            if(NOT newest)
                set(newest "${version}")
                set(GEMINO_RELEASE_DATE "${date}" PARENT_SCOPE)
            endif()
            string(APPEND xml "    <release version=\"${version}\" date=\"${date}\">\n"
                              "      <description>\n        <ul>\n")
            string(APPEND changelog "${GEMINO_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
            set(open_item OFF)
        elseif(version AND line MATCHES "^- (.*)$")
            set(text "${CMAKE_MATCH_1}")
            if(open_item)
                string(APPEND xml "</li>\n")
            endif()
            _gemino_xml_escape(text)
            string(APPEND xml "          <li>${text}")
            string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
            set(open_item ON)
        elseif(version AND open_item AND line MATCHES "^  +(.*)$")
            set(text "${CMAKE_MATCH_1}")
            _gemino_xml_escape(text)
            string(APPEND xml " ${text}")
            string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
        elseif(version AND open_item AND line STREQUAL "")
            string(APPEND xml "</li>\n")
            set(open_item OFF)
        endif()
    endforeach()
    if(NOT newest STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "NEWS.md: the newest release is '${newest}', the project is "
                            "${PROJECT_VERSION}: add its release notes")
    endif()
    string(STRIP "${xml}" xml)
    set(GEMINO_RELEASES_XML "    ${xml}" PARENT_SCOPE)
    string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")   # no empty line at the end
    file(WRITE "${PROJECT_BINARY_DIR}/data/changelog" "${changelog}")
    # Every entry's first line (each follows a line break once one is put before the first).
    string(REGEX REPLACE "\n(${GEMINO_PACKAGE_NAME}) \\(([^)]*)\\)"
           "\n\\1 (\\2-${GEMINO_DEBIAN_REVISION})" changelog "\n${changelog}")
    string(SUBSTRING "${changelog}" 1 -1 changelog)
    file(WRITE "${PROJECT_BINARY_DIR}/data/debian/changelog" "${changelog}")
    _gemino_gzip("${PROJECT_BINARY_DIR}/data/changelog" "${PROJECT_BINARY_DIR}/data/changelog.gz")
endfunction()

# --- Machine-readable copyright -----------------------------------------------------------
# A licence name as the credits write it ("CC BY-SA 4.0", "Public domain", "MIT") as a
# DEP-5 short name ("CC-BY-SA-4.0", "public-domain", "Expat").
function(_gemino_dep5_license name out)
    if(name STREQUAL "MIT")
        set(${out} "Expat" PARENT_SCOPE)
    elseif(name STREQUAL "Public domain")
        set(${out} "public-domain" PARENT_SCOPE)
    else()
        string(REPLACE " " "-" id "${name}")
        set(${out} "${id}" PARENT_SCOPE)
    endif()
endfunction()

# Tabs as the spaces that reach the same columns, tab stops every 8 columns (as expand(1) does).
function(_gemino_expand_tabs var)
    set(rest "${${var}}")
    set(out "")
    while(TRUE)
        string(FIND "${rest}" "\t" tab)
        if(tab EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${rest}" 0 ${tab} before)
        math(EXPR tab "${tab} + 1")
        string(SUBSTRING "${rest}" ${tab} -1 rest)
        string(APPEND out "${before}")
        string(FIND "${out}" "\n" line_start REVERSE)
        string(LENGTH "${out}" length)
        math(EXPR pad "8 - (${length} - ${line_start} - 1) % 8")
        string(REPEAT " " ${pad} spaces)
        string(APPEND out "${spaces}")
    endwhile()
    set(${var} "${out}${rest}" PARENT_SCOPE)
endfunction()

# A licence text as the body of a DEP-5 field: tabs expanded (a tab's width is up to each
# reader, so lintian rejects them there), every line indented, empty lines as " .".
function(_gemino_dep5_body text out)
    _gemino_expand_tabs(text)
    string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
    string(STRIP "${text}" text)
    string(REPLACE "\n" "\n " text "${text}")
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    set(${out} " ${text}" PARENT_SCOPE)
endfunction()

# "Copyright (c) <holder>" lines of a licence text, as a DEP-5 Copyright value.
function(_gemino_holders file out)
    file(STRINGS "${file}" lines REGEX "^Copyright \\([cC]\\) ")
    list(TRANSFORM lines REPLACE "^Copyright \\([cC]\\) (.*[^.])\\.?$" "\\1")
    list(JOIN lines "\n " holders)
    set(${out} "${holders}" PARENT_SCOPE)
endfunction()

# Column <name> of a table row split into <cells>, after the header <columns>; empty if the
# table has no such column. Markdown links keep only their text, code spans lose their ticks.
function(_gemino_cell columns cells name out)
    list(FIND columns "${name}" i)
    set(value "")
    if(i GREATER_EQUAL 0)
        list(GET cells ${i} value)
        string(REGEX REPLACE "\\[([^]]*)\\]\\(([^)]*)\\)" "\\1" value "${value}")
        string(REPLACE "`" "" value "${value}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# gemino_copyright_document(<contact>): writes data/copyright from CREDITS.md and the
# licence texts; every picture row of the credits becomes a Files paragraph, and each set
# preview SET_<n> one with the authors and licences of its set's faces.
function(gemino_copyright_document contact)
    set(credits "${PROJECT_SOURCE_DIR}/resources/CREDITS.md")
    set(licenses "${PROJECT_SOURCE_DIR}/resources/licenses")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${credits}"
                 "${PROJECT_SOURCE_DIR}/LICENSE")
    _gemino_holders("${PROJECT_SOURCE_DIR}/LICENSE" code_holders)
    string(CONCAT out "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: ${GEMINO_PRODUCT_NAME}\n"
            "Upstream-Contact: ${contact}\n"
            "Source: ${GEMINO_HOMEPAGE}\n"
            "Comment: The card pictures are built into the executable. The pictures listed\n"
            " below contain third-party work; CREDITS.md beside this file tells how each was\n"
            " changed, and licenses/ holds the licence texts as shipped.\n\n"
            "Files: *\n"
            "Copyright: ${code_holders}\n"
            "License: Expat\n"
            "Comment: The code, and the pictures, icons and sounds that the game draws or\n"
            " synthesises itself.\n")
    set(used_licenses Expat)
    _gemino_read_lines("${credits}" lines)
    set(columns "")
    foreach(line IN LISTS lines)
        _gemino_line(line)
        if(line MATCHES "^## ")
            set(columns "")
            set(section_license "")
            set(section_holders "")
        elseif(line MATCHES "Licen[cs]e: \\[([^]]+)\\]")
            # The licence of a whole section; the holders named in its licence text, if any.
            _gemino_dep5_license("${CMAKE_MATCH_1}" section_license)
            if(line MATCHES "full text in \\[(licenses/[^]]+)\\]")
                _gemino_holders("${PROJECT_SOURCE_DIR}/resources/${CMAKE_MATCH_1}" section_holders)
            endif()
        elseif(line MATCHES "^\\| *File *\\|")
            string(REGEX REPLACE "^\\| *| *\\|$" "" header "${line}")
            string(REGEX REPLACE " *\\| *" ";" columns "${header}")
        elseif(columns MATCHES "Source" AND line MATCHES "^\\| `(PIC_([0-9]+))\\.jpg` \\|")
            set(file "${CMAKE_MATCH_1}")
            math(EXPR set_number "(${CMAKE_MATCH_2} + 9) / 10")
            string(REGEX REPLACE "^\\| *| *\\|$" "" row "${line}")
            string(REGEX REPLACE " *\\| *" ";" cells "${row}")
            _gemino_cell("${columns}" "${cells}" "Shows" shows)
            _gemino_cell("${columns}" "${cells}" "Source" source)
            _gemino_cell("${columns}" "${cells}" "Original path" path)
            _gemino_cell("${columns}" "${cells}" "Author" author)
            _gemino_cell("${columns}" "${cells}" "Licence" license)
            if(license)
                string(REGEX REPLACE ",.*$" "" license "${license}")
                _gemino_dep5_license("${license}" license)
            else()
                set(license "${section_license}")
            endif()
            if(NOT author)
                set(author "${section_holders}")
            endif()
            if(NOT license OR NOT author)
                message(FATAL_ERROR "CREDITS.md: no author or licence for ${file}")
            endif()
            string(APPEND out "\nFiles: resources/jpeg/${file}.jpg resources/jpeg/${file}@2x.jpg\n"
                              "Copyright: ${author}\n"
                              "License: ${license}\n"
                              "Comment: ${shows}; from ${source}, ${path}\n")
            list(APPEND used_licenses "${license}")
            list(APPEND set_${set_number}_licenses "${license}")
            list(APPEND set_${set_number}_holders "${author}")
            list(APPEND set_numbers ${set_number})
        elseif(columns MATCHES "Faces" AND line MATCHES "^\\| `(data/screenshots/[^`]+)` \\|")
            # A screenshot of the game: the game's own work with the faces of the sets it shows.
            set(file "${CMAKE_MATCH_1}")
            if(NOT line MATCHES "`PIC_([0-9]+)` to `PIC_([0-9]+)`")
                message(FATAL_ERROR "CREDITS.md: no faces 'PIC_<n> to PIC_<m>' for ${file}")
            endif()
            math(EXPR first "(${CMAKE_MATCH_1} + 9) / 10")
            math(EXPR last "(${CMAKE_MATCH_2} + 9) / 10")
            set(sets "")
            foreach(n RANGE ${first} ${last})
                list(APPEND sets ${n})
            endforeach()
            list(JOIN sets "_" key)
            list(APPEND shot_keys "${key}")
            list(APPEND shots_${key} "${file}")
        endif()
    endforeach()
    if(NOT set_numbers)
        message(FATAL_ERROR "CREDITS.md lists no pictures")
    endif()
    list(REMOVE_DUPLICATES set_numbers)
    foreach(n IN LISTS set_numbers)
        list(REMOVE_DUPLICATES set_${n}_licenses)
        list(SORT set_${n}_licenses)
        list(JOIN set_${n}_licenses " and " license)
        list(REMOVE_DUPLICATES set_${n}_holders)
        list(JOIN set_${n}_holders "\n " holders)
        string(APPEND out "\nFiles: resources/jpeg/SET_${n}.jpg resources/jpeg/SET_${n}@2x.jpg\n"
                          "Copyright: ${holders}\n"
                          "License: ${license}\n"
                          "Comment: preview of picture set ${n}, small copies of its faces\n")
    endforeach()

    # The screenshots, grouped by the sets whose faces they show.
    list(REMOVE_DUPLICATES shot_keys)
    foreach(key IN LISTS shot_keys)
        string(REPLACE "_" ";" sets "${key}")
        set(holders "${code_holders}")
        set(shot_licenses "")
        foreach(n IN LISTS sets)
            list(APPEND holders ${set_${n}_holders})
            list(APPEND shot_licenses ${set_${n}_licenses})
        endforeach()
        list(REMOVE_DUPLICATES holders)
        list(JOIN holders "\n " holders)
        list(REMOVE_DUPLICATES shot_licenses)
        list(REMOVE_ITEM shot_licenses Expat)
        list(SORT shot_licenses)
        list(PREPEND shot_licenses Expat)
        list(JOIN shot_licenses " and " license)
        list(JOIN shots_${key} " " files)
        list(JOIN sets " and " set_names)
        string(APPEND out "\nFiles: ${files}\n"
                          "Copyright: ${holders}\n"
                          "License: ${license}\n"
                          "Comment: screenshots of the game; they show the faces of picture set "
                          "${set_names}\n")
    endforeach()

    # One paragraph with the full text of every licence named above.
    list(REMOVE_DUPLICATES used_licenses)
    list(SORT used_licenses)
    foreach(license IN LISTS used_licenses)
        if(license STREQUAL "Expat")
            file(READ "${PROJECT_SOURCE_DIR}/LICENSE" text)
            # The terms without the heading, the copyright line (which is above) and our note on
            # the art after them.
            string(REGEX REPLACE "^.*\nCopyright [^\n]*\n" "" text "${text}")
            string(REGEX REPLACE "(\nSOFTWARE\\.)\n.*$" "\\1" text "${text}")
        elseif(license STREQUAL "public-domain")
            set(text "The author has dedicated the work to the public domain, as stated at\n"
                     "its source (see the Comment of each file and CREDITS.md).")
            string(CONCAT text ${text})
        elseif(EXISTS "${licenses}/${license}.txt")
            file(READ "${licenses}/${license}.txt" text)
        else()
            message(FATAL_ERROR "no licence text for ${license} in resources/licenses/")
        endif()
        _gemino_dep5_body("${text}" body)
        string(APPEND out "\nLicense: ${license}\n${body}\n")
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/data/copyright" "${out}")
    file(WRITE "${PROJECT_BINARY_DIR}/data/debian/copyright" "${out}")
endfunction()

# --- Manual page --------------------------------------------------------------------------
function(gemino_manual_page)
    configure_file("${PROJECT_SOURCE_DIR}/data/geminogame.6.in"
                   "${PROJECT_BINARY_DIR}/data/geminogame.6" @ONLY)
    _gemino_gzip("${PROJECT_BINARY_DIR}/data/geminogame.6" "${PROJECT_BINARY_DIR}/data/geminogame.6.gz")
endfunction()
