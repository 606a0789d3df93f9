// Command bridge: __TAVRIN__.core.invoke(cmd, args) resolves with the command's JSON value or
// rejects with its error text, a plain string. `bridge` is the object under construction.
(() => {
  const channel = window.webkit.messageHandlers.tavrin;
  const errorText = (error) => String(error && error.message !== undefined ? error.message : error);
  const invoke = (cmd, args) =>
    new Promise((resolve, reject) => {
      let message;
      try {
        message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(errorText(error));
        return;
      }
      channel.postMessage(message).then((text) => {
        let reply;
        try {
          reply = JSON.parse(text);
        } catch (error) {
          reject('invalid reply from the agent');
          return;
        }
        if (reply.ok) {
          resolve(reply.value);
        } else {
          reject(String(reply.error));
        }
      }, (error) => reject(errorText(error)));
    });
  bridge.core = { invoke };
})();
