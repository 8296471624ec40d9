// The prelude of the configuration bundle: nothing to set up before the start script.
