// reactive layer
