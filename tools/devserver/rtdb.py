"""The realtime database: one-time reads and the event stream of the "rtdb" tree, and
PUT/PATCH writes that listening clients see at once."""

ROUTES = []
