# Entries carry the date and time they were written.
s/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}  /YYYY-MM-DD hh:mm  /
