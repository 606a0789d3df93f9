// Desktop notifications through the shell (the page is granted none of these).
(() => {
  const invoke = bridge.core.invoke;
  bridge.notification = {
    isPermissionGranted: () => invoke('plugin:notification|is_permission_granted'),
    requestPermission: () => invoke('plugin:notification|request_permission'),
    sendNotification: (options) =>
      invoke('plugin:notification|notify', {
        options: typeof options === 'string' ? { title: options } : options,
      }),
  };
})();
