// Config service: app version check, geo-IP country code and push token registration.
