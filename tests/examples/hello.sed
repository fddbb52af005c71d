# The year changes; the rest of the line must not.
s/the year is [0-9]{4}\.$/the year is YYYY./
