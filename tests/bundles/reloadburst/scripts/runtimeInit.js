var window = this;
