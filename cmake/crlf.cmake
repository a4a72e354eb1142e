# Copies a text file with Windows line ends (CRLF), for what people open in Notepad and the like:
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
