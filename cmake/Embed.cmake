# cmake -DOUTPUT=FILE.cpp -DFOLDER=DIR -DFILES=a.html,b.css -P Embed.cmake
# Writes a C++ file that holds each file's bytes as report::web::NAME, a std::string_view
# named for the file ("modern.css" gives modernCss), so the program carries its page files.
string(REPLACE "," ";" files "${FILES}")
string(REPEAT "." 32 row)
set(text "// Made by cmake/Embed.cmake from the files in ${FOLDER}: edit those.\n")
string(APPEND text "#include \"report/WebFiles.h\"\n\nusing namespace std::string_view_literals;\n\n")
string(APPEND text "namespace report::web {\n")
foreach(file IN LISTS files)
    get_filename_component(stem ${file} NAME_WE)
    get_filename_component(extension ${file} LAST_EXT)
    string(SUBSTRING ${extension} 1 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${extension} 2 -1 rest)
    file(READ ${FOLDER}/${file} hex HEX)
    # Every byte as \xNN, sixteen to a row.
    string(REGEX REPLACE "(${row})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(REPLACE "\n" "\"\n    \"" escaped "${escaped}")
    string(APPEND text "\nconst std::string_view ${stem}${first}${rest} =\n    \"${escaped}\"sv;\n")
endforeach()
string(APPEND text "\n} // namespace report::web\n")
# Written only when it changes, so that nothing is built again for nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
