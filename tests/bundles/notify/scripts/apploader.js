// The notify bundle: config.ini turns local notifications on; the simulation script
// schedules and cancels them through brennNotify.
print("notify: started");
