"""The maker's web service and the image host, answered from the "service" and "images"
sections of the state."""

ROUTES = []
